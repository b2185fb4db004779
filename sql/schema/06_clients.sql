-- Client accounts, their payments and refunds at a register, and the affinity clients that sale
-- documents may point to. No foreign keys towards clients: a client row may be deleted while its sale
-- documents and payments keep its id.

CREATE TABLE IF NOT EXISTS clients (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(190) COLLATE utf8mb4_uca1400_ai_ci NOT NULL DEFAULT '',
  prenom VARCHAR(120) COLLATE utf8mb4_uca1400_ai_ci NULL DEFAULT '',
  telephone VARCHAR(40) NULL DEFAULT '',
  adresse VARCHAR(255) NULL DEFAULT '',
  type_client VARCHAR(20) NULL DEFAULT 'standard',
  solde DECIMAL(15,2) NULL DEFAULT 0.00,
  actif TINYINT(1) NULL DEFAULT 1,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at DATETIME NULL DEFAULT NULL,
  credit_import_applique TINYINT(1) NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_clients_nom (nom, prenom),
  KEY idx_clients_actif_nom (actif, nom, prenom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS clients_affinite (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(190) NULL DEFAULT NULL,
  telephone VARCHAR(40) NULL DEFAULT NULL,
  solde DECIMAL(15,2) NULL DEFAULT 0.00,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS versements_client (
  id INT NOT NULL AUTO_INCREMENT,
  client_id INT NOT NULL,
  montant DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  mode_paiement VARCHAR(20) NULL DEFAULT 'especes',
  notes TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(120) NULL DEFAULT NULL,
  created_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_versements_client (client_id, created_at),
  KEY idx_versements_caisse (caisse_id, created_at),
  KEY idx_versements_date (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
