-- Money that leaves a register or the shop outside a sale: expenses (deleted for good, never
-- cancelled) and deposits into the shop's bank accounts (edited in place, deleted for good).

CREATE TABLE IF NOT EXISTS depenses (
  id INT NOT NULL AUTO_INCREMENT,
  date DATE NOT NULL,
  description VARCHAR(500) NULL DEFAULT '',
  categorie VARCHAR(120) NULL DEFAULT '',
  beneficiaire VARCHAR(190) NULL DEFAULT NULL,
  type VARCHAR(20) NULL DEFAULT 'caisse',
  montant DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  mode_reglement VARCHAR(20) NULL DEFAULT 'especes',
  piece_ref VARCHAR(120) NULL DEFAULT '',
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(120) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_depenses_date (date, created_at),
  KEY idx_depenses_caisse (caisse_id, type, created_at),
  KEY idx_depenses_created (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS versements_bancaires (
  id INT NOT NULL AUTO_INCREMENT,
  date DATE NOT NULL,
  banque_id INT NOT NULL,
  compte_bancaire_id INT NULL DEFAULT NULL,
  montant DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  mode VARCHAR(20) NULL DEFAULT 'especes',
  reference VARCHAR(190) NOT NULL DEFAULT '',
  notes TEXT NULL,
  cree_par INT NOT NULL DEFAULT 0,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_versements_bancaires_date (date),
  KEY idx_versements_bancaires_banque (banque_id, compte_bancaire_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
