-- Admission of new posts: one-time pairing codes and access requests. A post without the application
-- account's password reaches these tables only through the procedures below (tolvane_pairing may run
-- them and nothing else), so that it can never list other posts' codes or requests.

CREATE TABLE IF NOT EXISTS pairing_codes (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  code_hash CHAR(64) NOT NULL,
  mdp_chiffre VARCHAR(512) NOT NULL,
  iv VARCHAR(32) NOT NULL,
  expire_at DATETIME NOT NULL,
  utilise TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_pairing_codes_hash (code_hash),
  KEY idx_pairing_codes_expire (expire_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS demandes_acces (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  poste_id VARCHAR(64) NOT NULL,
  nom_poste VARCHAR(100) NOT NULL,
  plateforme VARCHAR(20) NOT NULL DEFAULT '',
  cle_publique TEXT NOT NULL,
  ip_source VARCHAR(64) NULL,
  statut VARCHAR(20) NOT NULL DEFAULT 'en_attente',
  mdp_chiffre TEXT NULL,
  decide_par VARCHAR(150) NULL,
  decide_at DATETIME NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  UNIQUE KEY uq_demandes_acces_poste (poste_id),
  KEY idx_demandes_acces_statut (statut, created_at),
  KEY idx_demandes_acces_date (created_at)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

DELIMITER //

-- The one row of a code, found by the code's hash (whoever knows the code knows its hash).
CREATE OR REPLACE PROCEDURE pairing_code_lire(IN p_hash CHAR(64))
  SQL SECURITY DEFINER
  READS SQL DATA
BEGIN
  SELECT id, mdp_chiffre, iv, expire_at, utilise FROM pairing_codes WHERE code_hash = p_hash;
END //

-- Marks a code used once: `marques` is 0 when another post redeemed it first.
CREATE OR REPLACE PROCEDURE pairing_code_utiliser(IN p_hash CHAR(64), IN p_id INT UNSIGNED)
  SQL SECURITY DEFINER
  MODIFIES SQL DATA
BEGIN
  UPDATE pairing_codes SET utilise = 1 WHERE id = p_id AND code_hash = p_hash AND utilise = 0;
  SELECT ROW_COUNT() AS marques;
END //

-- A new request; the requesting device's address is the one the server sees.
CREATE OR REPLACE PROCEDURE demande_acces_creer(IN p_poste_id VARCHAR(64), IN p_nom VARCHAR(100),
                                                IN p_plateforme VARCHAR(20), IN p_cle TEXT)
  SQL SECURITY DEFINER
  MODIFIES SQL DATA
BEGIN
  INSERT INTO demandes_acces (poste_id, nom_poste, plateforme, cle_publique, ip_source)
  VALUES (p_poste_id, p_nom, p_plateforme, p_cle, SUBSTRING_INDEX(USER(), '@', -1));
END //

-- The state of one request, for the post that made it (its id is a 128-bit secret of that post).
CREATE OR REPLACE PROCEDURE demande_acces_lire(IN p_poste_id VARCHAR(64), IN p_minutes INT)
  SQL SECURITY DEFINER
  READS SQL DATA
BEGIN
  SELECT statut, mdp_chiffre, (created_at < NOW() - INTERVAL p_minutes MINUTE) AS expiree
    FROM demandes_acces WHERE poste_id = p_poste_id;
END //

DELIMITER ;
