-- Drink credits ("consignations"): drinks a customer owns and leaves in the shop, their lines, what was
-- handed over or given up in an exchange, and the money of an exchange's difference. The exchange
-- headers and lines are in 14_avoirs_boissons.sql. Rows are never deleted.

CREATE TABLE IF NOT EXISTS avoirs_boissons_consignations (
  id INT NOT NULL AUTO_INCREMENT,
  client_nom VARCHAR(320) NOT NULL DEFAULT 'Ordinaire',
  notes TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(120) NULL DEFAULT NULL,
  date_expiration DATE NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  declasse_at DATETIME NULL DEFAULT NULL,
  declasse_par INT NULL DEFAULT NULL,
  declasse_agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  declasse_motif VARCHAR(500) NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_abc_date (created_at),
  KEY idx_abc_declasse (declasse_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS avoirs_boissons (
  id INT NOT NULL AUTO_INCREMENT,
  consignation_id INT NOT NULL,
  boisson_id INT NOT NULL,
  quantite DECIMAL(14,3) NOT NULL DEFAULT 0,
  prix_unitaire DECIMAL(14,2) NULL DEFAULT NULL,
  quantite_consommee DECIMAL(14,3) NOT NULL DEFAULT 0,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_ab_consignation (consignation_id),
  KEY idx_ab_boisson (boisson_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS avoirs_boissons_consommations (
  id INT NOT NULL AUTO_INCREMENT,
  avoir_boisson_id INT NOT NULL,
  quantite DECIMAL(14,3) NOT NULL DEFAULT 0,
  type VARCHAR(20) NOT NULL DEFAULT 'retrait',
  cree_par INT NULL DEFAULT NULL,
  agent_texte VARCHAR(255) NULL DEFAULT NULL,
  groupe_id INT NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_abco_ligne (avoir_boisson_id),
  KEY idx_abco_groupe (groupe_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS avoirs_boissons_echange_reglements (
  id INT NOT NULL AUTO_INCREMENT,
  echange_id INT NOT NULL,
  mode_paiement VARCHAR(20) NOT NULL DEFAULT 'especes',
  montant DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_aber_echange (echange_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS avoirs_boissons_echange_remboursements (
  id INT NOT NULL AUTO_INCREMENT,
  echange_id INT NOT NULL,
  mode_paiement VARCHAR(20) NOT NULL DEFAULT 'especes',
  montant DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_abrb_echange (echange_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
