-- Exchanges of set-aside drinks for other products, and their lines ("donne": set-aside drinks
-- given up, back into the shop stock; "recu": products taken out of it).

CREATE TABLE IF NOT EXISTS avoirs_boissons_echanges (
  id INT NOT NULL AUTO_INCREMENT,
  consignation_id INT NULL DEFAULT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(120) NULL DEFAULT NULL,
  valeur_donnee DECIMAL(15,2) NULL DEFAULT 0,
  valeur_recue DECIMAL(15,2) NULL DEFAULT 0,
  difference DECIMAL(15,2) NULL DEFAULT 0,
  avoir_id INT NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_abe_date (created_at),
  KEY idx_abe_caisse (caisse_id, created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS avoirs_boissons_echange_lignes (
  id INT NOT NULL AUTO_INCREMENT,
  echange_id INT NOT NULL,
  sens VARCHAR(10) NOT NULL,
  avoir_boisson_id INT NULL DEFAULT NULL,
  boisson_id INT NOT NULL,
  quantite DECIMAL(14,3) NOT NULL DEFAULT 0,
  prix_unitaire DECIMAL(14,2) NOT NULL DEFAULT 0,
  montant DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_abel_echange (echange_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
