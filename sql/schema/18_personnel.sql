-- Employees. Only this table so far: the users page sets the job title of the employees linked to an
-- account it converts. Flags are 1/0; a NULL actif reads as 1, a NULL evaluer_ca_total as 0.

CREATE TABLE IF NOT EXISTS employes (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NOT NULL DEFAULT '',
  prenom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NULL DEFAULT NULL,
  telephone VARCHAR(50) NULL DEFAULT NULL,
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
