-- Texts that fit their columns: the name caches hold a user's first and last names (100 + 1 + 100) or a
-- client's (120 + 1 + 190), a pay period or a deduction month as typed, an employee's several telephone
-- numbers. Widening keeps every stored value; the script may run again.
ALTER TABLE serveurs_presence
  MODIFY serveur_nom_cache VARCHAR(255) NULL,
  MODIFY marque_par_nom_cache VARCHAR(255) NULL;
ALTER TABLE versements_client
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE folios
  MODIFY client_nom_cache VARCHAR(320) NULL DEFAULT NULL,
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  MODIFY serveur_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE file_impression
  MODIFY client_nom_cache VARCHAR(320) NULL DEFAULT NULL;
ALTER TABLE corrections_stock
  MODIFY sortant_texte VARCHAR(255) NULL DEFAULT NULL,
  MODIFY entrant_texte VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE corrections_stock_historique
  MODIFY sortant_texte VARCHAR(255) NULL DEFAULT NULL,
  MODIFY entrant_texte VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE caisses_arrets
  MODIFY agent_texte VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE depenses
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE versements_bancaires
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE avoirs
  MODIFY client_nom VARCHAR(320) NOT NULL DEFAULT 'Ordinaire',
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  MODIFY declasse_agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE avoirs_paiements
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE retour_produit
  MODIFY serveur_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE echanges_produits
  MODIFY client_nom VARCHAR(320) NOT NULL DEFAULT 'Ordinaire',
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE avoirs_boissons_echanges
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE employes
  MODIFY telephone VARCHAR(100) NULL DEFAULT NULL;
ALTER TABLE salaires_paiements
  MODIFY periode VARCHAR(50) NULL DEFAULT NULL,
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE avances_salaire
  MODIFY mois_prelevement VARCHAR(50) NULL DEFAULT NULL,
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE remboursements_avance
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE sanctions_employes
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE avoirs_boissons_consignations
  MODIFY client_nom VARCHAR(320) NOT NULL DEFAULT 'Ordinaire',
  MODIFY agent_nom_cache VARCHAR(255) NULL DEFAULT NULL,
  MODIFY declasse_agent_nom_cache VARCHAR(255) NULL DEFAULT NULL;
ALTER TABLE avoirs_boissons_consommations
  MODIFY agent_texte VARCHAR(255) NULL DEFAULT NULL;
-- The client ranking reads a period's closed documents from this index alone.
CREATE INDEX IF NOT EXISTS idx_folios_classement ON folios (statut, created_at, client_id, montant_total, montant_paye);
UPDATE db_version SET version = 88 WHERE version < 88;
