-- Suppliers: the supplier list with the debt owed to each, the supplier ledger and the crates held
-- with each supplier. The stock service writes here too (receptions, direct orders, their
-- cancellations and edits), always inside its own transaction.

CREATE TABLE IF NOT EXISTS fournisseurs (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(255) COLLATE utf8mb4_uca1400_ai_ci NOT NULL DEFAULT '',
  contact VARCHAR(255) NULL DEFAULT NULL,
  telephone VARCHAR(50) NULL DEFAULT NULL,
  email VARCHAR(255) NULL DEFAULT NULL,
  adresse VARCHAR(500) NULL DEFAULT NULL,
  notes TEXT NULL,
  solde_credit DECIMAL(14,2) NOT NULL DEFAULT 0,
  actif TINYINT(1) NOT NULL DEFAULT 1,
  credit_import_applique TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_fournisseurs_actif_nom (actif, nom),
  KEY idx_fournisseurs_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The supplier ledger: "debit", "paiement" or "annulation".
CREATE TABLE IF NOT EXISTS fournisseur_transactions (
  id INT NOT NULL AUTO_INCREMENT,
  fournisseur_id INT NOT NULL,
  type VARCHAR(20) NOT NULL,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  motif VARCHAR(500) NULL DEFAULT NULL,
  ref_source VARCHAR(191) NULL DEFAULT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_ftx_fournisseur_date (fournisseur_id, created_at),
  KEY idx_ftx_ref_source (ref_source),
  KEY idx_ftx_date (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Crates held with each supplier: received minus handed back.
CREATE TABLE IF NOT EXISTS fournisseur_emballages (
  fournisseur_id INT NOT NULL,
  emballage_id INT NOT NULL,
  qte_envoyees INT NOT NULL DEFAULT 0,
  qte_retournees INT NOT NULL DEFAULT 0,
  PRIMARY KEY (fournisseur_id, emballage_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Crates handed back with a ledger row.
CREATE TABLE IF NOT EXISTS retour_embf (
  id INT NOT NULL AUTO_INCREMENT,
  fournisseur_id INT NOT NULL,
  transaction_id INT NOT NULL,
  emballage_id INT NOT NULL,
  quantite DECIMAL(12,3) NOT NULL DEFAULT 0,
  valeur_unitaire DECIMAL(14,2) NOT NULL DEFAULT 0,
  montant DECIMAL(14,2) NOT NULL DEFAULT 0,
  notes VARCHAR(500) NULL DEFAULT NULL,
  cree_par INT NULL DEFAULT NULL,
  PRIMARY KEY (id),
  KEY idx_retour_embf_transaction (transaction_id),
  KEY idx_retour_embf_fournisseur (fournisseur_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
