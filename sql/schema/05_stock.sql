-- Products and stock: the catalogue, the stock-movement journal, inventories, supplier orders with
-- their empty-packaging counts, warehouse-to-shop transfers and defective withdrawals.
-- Quantities keep three decimals (weighed goods), amounts two. Rows of other tables keep their
-- boisson_id when a product is deleted, so there are no foreign keys to tarifs.

CREATE TABLE IF NOT EXISTS tarifs (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(255) COLLATE utf8mb4_uca1400_ai_ci NOT NULL DEFAULT '',
  code_barre VARCHAR(100) NULL DEFAULT NULL,
  reference VARCHAR(100) NULL DEFAULT NULL,
  categorie VARCHAR(100) NULL DEFAULT NULL,
  unite VARCHAR(50) NOT NULL DEFAULT 'unité',
  qte_par_casier DECIMAL(12,3) NOT NULL DEFAULT 0,
  emballage_id INT NULL DEFAULT NULL,
  prix_achat DECIMAL(14,2) NOT NULL DEFAULT 0,
  pv_standard DECIMAL(14,2) NOT NULL DEFAULT 0,
  pv_special3 DECIMAL(14,2) NOT NULL DEFAULT 0,
  stock_actuel DECIMAL(14,3) NOT NULL DEFAULT 0,
  stock_magasin DECIMAL(14,3) NOT NULL DEFAULT 0,
  stock_reserve DECIMAL(14,3) NOT NULL DEFAULT 0,
  stock_minimum DECIMAL(14,3) NOT NULL DEFAULT 0,
  vente_a_decouvert TINYINT(1) NOT NULL DEFAULT 0,
  vendu_au_poids TINYINT(1) NOT NULL DEFAULT 0,
  code_balance VARCHAR(50) NULL DEFAULT NULL,
  disponible_jour TINYINT(1) NULL DEFAULT 1,
  fournisseur_id INT NULL DEFAULT NULL,
  origine VARCHAR(100) NULL DEFAULT NULL,
  actif TINYINT(1) NOT NULL DEFAULT 1,
  image_data LONGTEXT NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  updated_at DATETIME NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_tarifs_catalogue (actif, categorie, nom),
  KEY idx_tarifs_code_barre (code_barre),
  KEY idx_tarifs_code_balance (code_balance),
  KEY idx_tarifs_categorie (categorie)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS categories (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NOT NULL,
  PRIMARY KEY (id),
  UNIQUE KEY uq_categories_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- One row per stock change, never updated.
CREATE TABLE IF NOT EXISTS mouvements_stock (
  id BIGINT NOT NULL AUTO_INCREMENT,
  boisson_id INT NOT NULL,
  type_mouvement VARCHAR(30) NOT NULL,
  quantite DECIMAL(14,3) NOT NULL DEFAULT 0,
  stock_avant DECIMAL(14,3) NULL DEFAULT NULL,
  stock_apres DECIMAL(14,3) NULL DEFAULT NULL,
  motif VARCHAR(500) NULL DEFAULT NULL,
  origine_stock VARCHAR(20) NULL DEFAULT NULL,
  reference VARCHAR(191) NULL DEFAULT NULL,
  retrait_id INT NULL DEFAULT NULL,
  prix_unitaire_retrait DECIMAL(14,2) NULL DEFAULT NULL,
  created_by INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_mvt_date (created_at),
  KEY idx_mvt_produit_date (boisson_id, created_at),
  KEY idx_mvt_type_date (type_mouvement, created_at),
  KEY idx_mvt_reference (reference),
  KEY idx_mvt_retrait (retrait_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS inventaires (
  id INT NOT NULL AUTO_INCREMENT,
  statut VARCHAR(20) NOT NULL DEFAULT 'en_cours',
  origine_stock VARCHAR(20) NOT NULL DEFAULT 'boutique',
  notes TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  cloture_at DATETIME NULL DEFAULT NULL,
  groupe_id INT NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_inventaires_date (created_at),
  KEY idx_inventaires_groupe (groupe_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS lignes_inventaire (
  id INT NOT NULL AUTO_INCREMENT,
  inventaire_id INT NOT NULL,
  boisson_id INT NOT NULL,
  stock_theorique DECIMAL(14,3) NOT NULL DEFAULT 0,
  stock_reel DECIMAL(14,3) NULL DEFAULT NULL,
  ecart DECIMAL(14,3) NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_lignes_inventaire_inv (inventaire_id),
  KEY idx_lignes_inventaire_produit (boisson_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Supplier orders: quantities in crates, prices per crate.
CREATE TABLE IF NOT EXISTS approvisionnements (
  id INT NOT NULL AUTO_INCREMENT,
  fournisseur_id INT NULL DEFAULT NULL,
  statut VARCHAR(20) NOT NULL DEFAULT 'en_attente',
  notes TEXT NULL,
  montant_total DECIMAL(14,2) NOT NULL DEFAULT 0,
  date_livraison DATETIME NULL DEFAULT NULL,
  cree_par INT NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_appro_date (created_at),
  KEY idx_appro_fournisseur (fournisseur_id),
  KEY idx_appro_statut_livraison (statut, date_livraison)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS lignes_approvisionnement (
  id INT NOT NULL AUTO_INCREMENT,
  appro_id INT NOT NULL,
  boisson_id INT NOT NULL,
  quantite DECIMAL(14,3) NOT NULL DEFAULT 0,
  qte_recue DECIMAL(14,3) NULL DEFAULT NULL,
  prix_unitaire DECIMAL(14,2) NOT NULL DEFAULT 0,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  pa_precedent DECIMAL(14,2) NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_lignes_appro_appro (appro_id),
  KEY idx_lignes_appro_produit (boisson_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS appro_emballages (
  appro_id INT NOT NULL,
  emballage_id INT NOT NULL,
  qte_envoyees DECIMAL(12,3) NOT NULL DEFAULT 0,
  qte_retournees DECIMAL(12,3) NOT NULL DEFAULT 0,
  PRIMARY KEY (appro_id, emballage_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Empty packaging held in the warehouse; no operation inserts rows here.
CREATE TABLE IF NOT EXISTS stock_emballages (
  emballage_id INT NOT NULL,
  qte_magasin DECIMAL(12,3) NOT NULL DEFAULT 0,
  PRIMARY KEY (emballage_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS transferts (
  id INT NOT NULL AUTO_INCREMENT,
  cree_par INT NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  notes TEXT NULL,
  agent_texte VARCHAR(255) NULL DEFAULT NULL,
  annule_at DATETIME NULL DEFAULT NULL,
  annule_par INT NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_transferts_date (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS transferts_lignes (
  id INT NOT NULL AUTO_INCREMENT,
  transfert_id INT NOT NULL,
  boisson_id INT NOT NULL,
  nom_produit_cache VARCHAR(255) COLLATE utf8mb4_uca1400_ai_ci NOT NULL DEFAULT '',
  quantite DECIMAL(14,3) NOT NULL DEFAULT 0,
  stock_avant DECIMAL(14,3) NOT NULL DEFAULT 0,
  stock_apres DECIMAL(14,3) NOT NULL DEFAULT 0,
  prix_unitaire DECIMAL(14,2) NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_transferts_lignes_transfert (transfert_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- A multi-line defective withdrawal; its lines are "defectueux" rows of mouvements_stock.
CREATE TABLE IF NOT EXISTS retraits_defectueux (
  id INT NOT NULL AUTO_INCREMENT,
  created_by INT NULL DEFAULT NULL,
  agent_texte VARCHAR(255) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  annule_at DATETIME NULL DEFAULT NULL,
  annule_par INT NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_retraits_date (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
