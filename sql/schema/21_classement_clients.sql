-- The client ranking sums a period's closed documents per client: this index lets it read them from
-- the index alone, in the order of the period.

CREATE INDEX IF NOT EXISTS idx_folios_classement ON folios (statut, created_at, client_id, montant_total, montant_paye);
