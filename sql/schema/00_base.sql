-- The schema version kept by the installation; the application only reads it.
CREATE TABLE IF NOT EXISTS db_version (
  version INT NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
