-- An account that must choose a new password at its next sign-in (the accounts the legacy import
-- created with the passwords of its file). The script may run again.
ALTER TABLE utilisateurs
  ADD COLUMN IF NOT EXISTS doit_changer_mdp TINYINT(1) NOT NULL DEFAULT 0;
UPDATE db_version SET version = 89 WHERE version < 89;
