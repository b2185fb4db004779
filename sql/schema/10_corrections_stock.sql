-- Till stock verifications: pending ones (not yet consumed by a register closing), the history of
-- consumed ones, their lines, and the product balance that each verification writes. Dates are the
-- post's text "yyyy-MM-dd HH:mm:ss", never the server's clock.

CREATE TABLE IF NOT EXISTS corrections_stock (
  id INT NOT NULL AUTO_INCREMENT,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(120) NULL DEFAULT NULL,
  type_lancement VARCHAR(30) NULL DEFAULT 'double_caissier',
  jour_concerne DATE NULL DEFAULT NULL,
  sortant_id INT NULL DEFAULT NULL,
  sortant_texte VARCHAR(255) NULL DEFAULT NULL,
  entrant_id INT NULL DEFAULT NULL,
  entrant_texte VARCHAR(255) NULL DEFAULT NULL,
  ecart_financier DECIMAL(15,2) NULL DEFAULT 0.00,
  notes TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  created_at DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_cs_caisse (caisse_id, created_at),
  KEY idx_cs_jour (jour_concerne),
  KEY idx_cs_date (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS corrections_stock_lignes (
  id INT NOT NULL AUTO_INCREMENT,
  correction_id INT NOT NULL,
  boisson_id INT NOT NULL,
  nom_produit_cache VARCHAR(255) NULL DEFAULT NULL,
  stock_theorique DECIMAL(14,3) NULL DEFAULT 0,
  stock_reel DECIMAL(14,3) NULL DEFAULT NULL,
  ecart DECIMAL(14,3) NULL DEFAULT 0,
  prix_vente DECIMAL(14,2) NULL DEFAULT 0,
  valeur_ecart DECIMAL(15,2) NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_csl_correction (correction_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS corrections_stock_historique (
  id INT NOT NULL AUTO_INCREMENT,
  arret_id INT NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  caisse_texte VARCHAR(120) NULL DEFAULT NULL,
  type_lancement VARCHAR(30) NULL DEFAULT 'double_caissier',
  jour_concerne DATE NULL DEFAULT NULL,
  sortant_id INT NULL DEFAULT NULL,
  sortant_texte VARCHAR(255) NULL DEFAULT NULL,
  entrant_id INT NULL DEFAULT NULL,
  entrant_texte VARCHAR(255) NULL DEFAULT NULL,
  ecart_financier DECIMAL(15,2) NULL DEFAULT 0.00,
  notes TEXT NULL,
  cree_par INT NULL DEFAULT NULL,
  created_at DATETIME NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_csh_arret (arret_id),
  KEY idx_csh_caisse (caisse_id, created_at),
  KEY idx_csh_date (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS corrections_stock_historique_lignes (
  id INT NOT NULL AUTO_INCREMENT,
  correction_id INT NOT NULL,
  boisson_id INT NOT NULL,
  nom_produit_cache VARCHAR(255) NULL DEFAULT NULL,
  stock_theorique DECIMAL(14,3) NULL DEFAULT 0,
  stock_reel DECIMAL(14,3) NULL DEFAULT NULL,
  ecart DECIMAL(14,3) NULL DEFAULT 0,
  prix_vente DECIMAL(14,2) NULL DEFAULT 0,
  valeur_ecart DECIMAL(15,2) NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_cshl_correction (correction_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- One row per active product and verification; the rows of one verification share created_at.
CREATE TABLE IF NOT EXISTS bilan_produits_correction (
  id INT NOT NULL AUTO_INCREMENT,
  correction_id INT NULL DEFAULT NULL,
  jour_concerne DATE NULL DEFAULT NULL,
  boisson_id INT NOT NULL,
  nom_produit_cache VARCHAR(255) NOT NULL DEFAULT '',
  stock_initial DECIMAL(14,3) NOT NULL DEFAULT 0,
  stock_consigne_initial DECIMAL(14,3) NOT NULL DEFAULT 0,
  qte_entree DECIMAL(14,3) NOT NULL DEFAULT 0,
  qte_vendue DECIMAL(14,3) NOT NULL DEFAULT 0,
  qte_defectueux DECIMAL(14,3) NOT NULL DEFAULT 0,
  qte_retour DECIMAL(14,3) NOT NULL DEFAULT 0,
  qte_echange_entree DECIMAL(14,3) NOT NULL DEFAULT 0,
  qte_echange_sortie DECIMAL(14,3) NOT NULL DEFAULT 0,
  montant_vendu DECIMAL(15,2) NOT NULL DEFAULT 0,
  montant_echange DECIMAL(15,2) NOT NULL DEFAULT 0,
  stock_final DECIMAL(14,3) NOT NULL DEFAULT 0,
  stock_consigne_final DECIMAL(14,3) NOT NULL DEFAULT 0,
  created_at DATETIME NOT NULL,
  PRIMARY KEY (id),
  KEY idx_bilan_date (created_at, id),
  KEY idx_bilan_jour (jour_concerne)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
