-- Money credit notes that the shop owes customers, and their payouts from a register.

CREATE TABLE IF NOT EXISTS avoirs (
  id INT NOT NULL AUTO_INCREMENT,
  client_nom VARCHAR(190) NOT NULL DEFAULT 'Ordinaire',
  montant DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  motif VARCHAR(500) NULL DEFAULT '',
  notes TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(190) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(120) NULL DEFAULT NULL,
  folio_id INT NULL DEFAULT NULL,
  date_expiration DATE NULL DEFAULT NULL,
  numero_ticket VARCHAR(60) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  declasse_at DATETIME NULL DEFAULT NULL,
  declasse_par INT NULL DEFAULT NULL,
  declasse_agent_nom_cache VARCHAR(190) NULL DEFAULT NULL,
  declasse_motif VARCHAR(500) NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_avoirs_date (created_at),
  KEY idx_avoirs_caisse (caisse_id, created_at),
  KEY idx_avoirs_folio (folio_id),
  KEY idx_avoirs_declasse (declasse_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS avoirs_paiements (
  id INT NOT NULL AUTO_INCREMENT,
  avoir_id INT NOT NULL,
  montant DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  mode_paiement VARCHAR(20) NOT NULL DEFAULT 'especes',
  notes TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(190) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(120) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_avoirs_paiements_avoir (avoir_id),
  KEY idx_avoirs_paiements_caisse (caisse_id, created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
