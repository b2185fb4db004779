-- Money credit notes that the shop owes customers, and their payouts from a register.

CREATE TABLE IF NOT EXISTS avoirs (
  id INT NOT NULL AUTO_INCREMENT,
  client_nom VARCHAR(320) NOT NULL DEFAULT 'Ordinaire',
  montant DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  motif VARCHAR(500) NULL DEFAULT '',
  notes TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(120) NULL DEFAULT NULL,
  folio_id INT NULL DEFAULT NULL,
  date_expiration DATE NULL DEFAULT NULL,
  numero_ticket VARCHAR(60) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  declasse_at DATETIME NULL DEFAULT NULL,
  declasse_par INT NULL DEFAULT NULL,
  declasse_agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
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
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(120) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_avoirs_paiements_avoir (avoir_id),
  KEY idx_avoirs_paiements_caisse (caisse_id, created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Product returns: one row per returned product, the rows of one return share groupe_id.
CREATE TABLE IF NOT EXISTS retour_produit (
  id INT NOT NULL AUTO_INCREMENT,
  groupe_id INT NULL DEFAULT NULL,
  client_id INT NULL DEFAULT NULL,
  boisson_id INT NULL DEFAULT NULL,
  quantite DECIMAL(14,3) NOT NULL DEFAULT 0,
  prix_unitaire DECIMAL(14,2) NOT NULL DEFAULT 0,
  montant DECIMAL(15,2) NOT NULL DEFAULT 0,
  mode_remboursement VARCHAR(20) NULL DEFAULT 'especes',
  notes TEXT NULL,
  caisse_id INT NULL DEFAULT NULL,
  cree_par INT NULL DEFAULT NULL,
  serveur_id INT NULL DEFAULT NULL,
  serveur_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  statut VARCHAR(20) NULL DEFAULT 'valide',
  PRIMARY KEY (id),
  KEY idx_retour_groupe (groupe_id),
  KEY idx_retour_date (created_at),
  KEY idx_retour_caisse (caisse_id, created_at),
  KEY idx_retour_client (client_id, created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Product exchanges at the till and their lines ("donne": back into the shop, "recu": out of it).
CREATE TABLE IF NOT EXISTS echanges_produits (
  id INT NOT NULL AUTO_INCREMENT,
  client_nom VARCHAR(320) NOT NULL DEFAULT 'Ordinaire',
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
  KEY idx_echp_date (created_at),
  KEY idx_echp_caisse (caisse_id, created_at),
  KEY idx_echp_avoir (avoir_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS echanges_produits_lignes (
  id INT NOT NULL AUTO_INCREMENT,
  echange_id INT NOT NULL,
  sens VARCHAR(10) NOT NULL,
  boisson_id INT NOT NULL,
  quantite DECIMAL(14,3) NOT NULL DEFAULT 0,
  prix_unitaire DECIMAL(14,2) NOT NULL DEFAULT 0,
  montant DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_echpl_echange (echange_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS echanges_produits_reglements (
  id INT NOT NULL AUTO_INCREMENT,
  echange_id INT NOT NULL,
  mode_paiement VARCHAR(20) NOT NULL,
  montant DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_echpr_echange (echange_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS echanges_produits_remboursements (
  id INT NOT NULL AUTO_INCREMENT,
  echange_id INT NOT NULL,
  mode_paiement VARCHAR(20) NOT NULL,
  montant DECIMAL(15,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_echprb_echange (echange_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
