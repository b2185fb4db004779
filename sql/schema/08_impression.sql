-- The shared print queue: a post that relays its printing names a document here; the posts that run
-- the automatic printer rebuild it from the database and print it.

CREATE TABLE IF NOT EXISTS file_impression (
  id INT NOT NULL AUTO_INCREMENT,
  type_document VARCHAR(40) NOT NULL,
  folio_id INT NOT NULL DEFAULT 0,
  client_nom_cache VARCHAR(320) NULL DEFAULT NULL,
  montant_cache DECIMAL(15,2) NOT NULL DEFAULT 0.00,
  poste_origine VARCHAR(190) NULL DEFAULT NULL,
  cree_par INT NULL DEFAULT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  imprime_at DATETIME NULL DEFAULT NULL,
  erreur VARCHAR(250) NULL DEFAULT NULL,
  -- Passes that could not rebuild the document: at 3 the job is failed and no longer blocks its group.
  echecs_document INT NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_file_impression_attente (imprime_at, type_document, created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
