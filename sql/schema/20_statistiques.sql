-- Statistics read the tables of the other areas and own none. These indexes let their yearly reads
-- of the sale documents by recording time, and of their lines and payments by document, run from
-- the index alone.

CREATE INDEX IF NOT EXISTS idx_folio_lignes_stats ON folio_lignes (folio_id, boisson_id, quantite, montant);
CREATE INDEX IF NOT EXISTS idx_paiements_stats ON paiements (folio_id, montant_paye, mode_reglement);
CREATE INDEX IF NOT EXISTS idx_folios_stats ON folios (created_at, statut, type_folio, montant_total, vers_compte,
                                                      montant_paye, mode_paiement);
