-- Employees, salary settings, salary payments, advances, repayments and sanctions. Flags are 1/0
-- (a NULL actif reads as 1, a NULL evaluer_ca_total as 0). Days are DATE, pay periods "yyyy-MM" texts.
-- Employees, job titles and types are deactivated, never deleted; payments, advances, repayments and
-- sanctions are deleted when they are cancelled.

CREATE TABLE IF NOT EXISTS employes (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NOT NULL DEFAULT '',
  prenom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NULL DEFAULT NULL,
  telephone VARCHAR(100) NULL DEFAULT NULL,
  adresse VARCHAR(255) NULL DEFAULT NULL,
  poste VARCHAR(100) NULL DEFAULT NULL,
  utilisateur_id INT NULL DEFAULT NULL,
  evaluer_ca_total TINYINT(1) NULL DEFAULT 0,
  date_embauche DATE NULL DEFAULT NULL,
  salaire_base DECIMAL(14,2) NULL DEFAULT 0,
  primes DECIMAL(14,2) NULL DEFAULT 0,
  indemnites DECIMAL(14,2) NULL DEFAULT 0,
  actif TINYINT(1) NULL DEFAULT 1,
  notes TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_employes_utilisateur (utilisateur_id),
  KEY idx_employes_nom_prenom (nom, prenom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The fixed bonus and allowance lines of an employee; employes.primes / indemnites hold their sums.
CREATE TABLE IF NOT EXISTS employe_primes (
  id INT NOT NULL AUTO_INCREMENT,
  employe_id INT NOT NULL,
  type_prime_id INT NOT NULL,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_employe_primes_employe (employe_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS employe_indemnites (
  id INT NOT NULL AUTO_INCREMENT,
  employe_id INT NOT NULL,
  type_indemnite_id INT NOT NULL,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_employe_indemnites_employe (employe_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS postes (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NOT NULL,
  actif TINYINT(1) NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY idx_postes_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Default lines offered when an employee is given the job title.
CREATE TABLE IF NOT EXISTS poste_primes (
  id INT NOT NULL AUTO_INCREMENT,
  poste_id INT NOT NULL,
  type_prime_id INT NOT NULL,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_poste_primes_poste (poste_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS poste_indemnites (
  id INT NOT NULL AUTO_INCREMENT,
  poste_id INT NOT NULL,
  type_indemnite_id INT NOT NULL,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_poste_indemnites_poste (poste_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- mode_calcul: 'fixe', 'anciennete' (taux per unite 'annee' or 'mois') or 'paliers' (tiers below).
CREATE TABLE IF NOT EXISTS types_primes (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NOT NULL,
  montant_defaut DECIMAL(14,2) NULL DEFAULT 0,
  criteres TEXT NULL,
  mode_calcul VARCHAR(20) NULL DEFAULT 'fixe',
  taux_anciennete DECIMAL(14,2) NULL DEFAULT NULL,
  unite_anciennete VARCHAR(10) NULL DEFAULT NULL,
  actif TINYINT(1) NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY idx_types_primes_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS types_primes_paliers (
  id INT NOT NULL AUTO_INCREMENT,
  type_prime_id INT NOT NULL,
  seuil_min DECIMAL(14,2) NOT NULL DEFAULT 0,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_paliers_type (type_prime_id, seuil_min)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS types_indemnites (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NOT NULL,
  montant_defaut DECIMAL(14,2) NULL DEFAULT 0,
  actif TINYINT(1) NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY idx_types_indemnites_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS types_sanctions (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NOT NULL,
  montant_defaut DECIMAL(14,2) NULL DEFAULT 0,
  criteres TEXT NULL,
  actif TINYINT(1) NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY idx_types_sanctions_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Only the row with the smallest id counts.
CREATE TABLE IF NOT EXISTS parametres_salaires (
  id INT NOT NULL AUTO_INCREMENT,
  plafond_avance_pct DECIMAL(7,2) NULL DEFAULT 50,
  jour_paie_defaut INT NULL DEFAULT NULL,
  jour_paie_actif TINYINT(1) NULL DEFAULT 0,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- montant_brut = salaire_base + primes + indemnites; montant_net = brut - both deductions.
CREATE TABLE IF NOT EXISTS salaires_paiements (
  id INT NOT NULL AUTO_INCREMENT,
  employe_id INT NOT NULL,
  periode VARCHAR(50) NULL DEFAULT NULL,
  salaire_base DECIMAL(14,2) NULL DEFAULT 0,
  primes DECIMAL(14,2) NULL DEFAULT 0,
  indemnites DECIMAL(14,2) NULL DEFAULT 0,
  montant_brut DECIMAL(14,2) NULL DEFAULT 0,
  deduction_avance DECIMAL(14,2) NULL DEFAULT 0,
  deduction_sanction DECIMAL(14,2) NULL DEFAULT 0,
  montant_net DECIMAL(14,2) NULL DEFAULT 0,
  mode_paiement VARCHAR(20) NULL DEFAULT 'especes',
  date_paiement DATE NULL DEFAULT NULL,
  notes TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(100) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_salaires_paiements_date (date_paiement, created_at),
  KEY idx_salaires_paiements_employe (employe_id),
  KEY idx_salaires_paiements_created (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Advances paid from a register ('caisse') or outside any ('comptable').
CREATE TABLE IF NOT EXISTS avances_salaire (
  id INT NOT NULL AUTO_INCREMENT,
  employe_id INT NOT NULL,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  type VARCHAR(20) NOT NULL DEFAULT 'caisse',
  date_avance DATE NULL DEFAULT NULL,
  motif TEXT NULL,
  mois_prelevement VARCHAR(50) NULL DEFAULT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(100) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_avances_employe (employe_id, date_avance),
  KEY idx_avances_caisse (caisse_id, type, created_at),
  CONSTRAINT chk_avances_type CHECK (type IN ('caisse', 'comptable'))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Repayments at a register ('caisse'), outside any ('comptable') or deducted from a salary payment
-- ('salaire', with that payment's id).
CREATE TABLE IF NOT EXISTS remboursements_avance (
  id INT NOT NULL AUTO_INCREMENT,
  employe_id INT NOT NULL,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  type VARCHAR(20) NOT NULL DEFAULT 'caisse',
  date_remboursement DATE NULL DEFAULT NULL,
  notes TEXT NULL,
  salaire_paiement_id INT NULL DEFAULT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(100) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_remboursements_employe (employe_id),
  KEY idx_remboursements_date (date_remboursement, created_at),
  KEY idx_remboursements_caisse (caisse_id, type, created_at),
  KEY idx_remboursements_paiement (salaire_paiement_id),
  CONSTRAINT chk_remboursements_type CHECK (type IN ('caisse', 'comptable', 'salaire'))
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Pending while salaire_paiement_id is NULL; the payment that deducted it otherwise.
CREATE TABLE IF NOT EXISTS sanctions_employes (
  id INT NOT NULL AUTO_INCREMENT,
  employe_id INT NOT NULL,
  type_sanction_id INT NULL DEFAULT NULL,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  date_sanction DATE NULL DEFAULT NULL,
  motif TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  salaire_paiement_id INT NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_sanctions_employe (employe_id, salaire_paiement_id),
  KEY idx_sanctions_date (date_sanction, created_at),
  KEY idx_sanctions_paiement (salaire_paiement_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
