-- The sale documents: folios (a payment "encaissement" or an order "commande"), their product lines
-- and the split of a payment by mode. No foreign keys: clients and products may be deleted while the
-- documents keep their ids, and the data tools empty these tables in any order.

CREATE TABLE IF NOT EXISTS folios (
  id INT NOT NULL AUTO_INCREMENT,
  -- Pending and imported sales are inserted without a type and must read as orders.
  type_folio VARCHAR(20) NOT NULL DEFAULT 'commande',
  statut VARCHAR(20) NOT NULL DEFAULT 'en_attente',
  client_id INT NULL DEFAULT NULL,
  client_affinite_id INT NULL DEFAULT NULL,
  client_nom_cache VARCHAR(320) NULL DEFAULT NULL,
  client_tel_cache VARCHAR(60) NULL DEFAULT NULL,
  cree_par INT NULL DEFAULT NULL,
  agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  caisse_id INT NULL DEFAULT NULL,
  serveur_id INT NULL DEFAULT NULL,
  serveur_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  origine_commande VARCHAR(20) NULL DEFAULT NULL,
  caisse_cible_id INT NULL DEFAULT NULL,
  encaissement_id INT NULL DEFAULT NULL,
  montant_total DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  remise DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  montant_paye DECIMAL(15,2) NULL DEFAULT NULL,
  mode_paiement VARCHAR(20) NULL DEFAULT NULL,
  vers_compte DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  solde_utilise DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  dette_reglee DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  statut_livraison VARCHAR(20) NULL DEFAULT NULL,
  verrouillee_par INT NULL DEFAULT NULL,
  verrouillee_depuis DATETIME NULL DEFAULT NULL,
  commande_imprimee_auto_at DATETIME NULL DEFAULT NULL,
  date_fermeture DATETIME NULL DEFAULT NULL,
  date_encaissement DATETIME NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_folios_client (client_id, statut, created_at),
  KEY idx_folios_type_statut (type_folio, statut, created_at),
  KEY idx_folios_caisse (caisse_id, created_at),
  KEY idx_folios_encaissement (encaissement_id),
  KEY idx_folios_date (created_at),
  KEY idx_folios_serveur (serveur_id, created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS folio_lignes (
  id INT NOT NULL AUTO_INCREMENT,
  folio_id INT NOT NULL,
  boisson_id INT NULL DEFAULT NULL,
  type VARCHAR(20) NOT NULL DEFAULT 'boisson',
  description VARCHAR(255) NULL DEFAULT NULL,
  quantite DECIMAL(12,3) NOT NULL DEFAULT 0.000,
  qte_livree DECIMAL(12,3) NULL DEFAULT NULL,
  prix_unitaire DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  montant DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  vente_en_lot TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_folio_lignes_folio (folio_id),
  KEY idx_folio_lignes_boisson (boisson_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS paiements (
  id INT NOT NULL AUTO_INCREMENT,
  folio_id INT NOT NULL,
  montant DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  montant_paye DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  mode_reglement VARCHAR(20) NOT NULL DEFAULT 'especes',
  PRIMARY KEY (id),
  KEY idx_paiements_folio (folio_id, mode_reglement)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
