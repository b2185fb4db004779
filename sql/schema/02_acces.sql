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

-- Lookups of codes that match no row, by source address: a post guessing codes is stopped after
-- 20 misses in an hour (see pairing_code_lire).
CREATE TABLE IF NOT EXISTS pairing_tentatives (
  id INT UNSIGNED NOT NULL AUTO_INCREMENT,
  ip_source VARCHAR(64) NOT NULL,
  created_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (id),
  KEY idx_pairing_tentatives_source (ip_source, created_at)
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

-- The one row of a code, found by the code's hash (whoever knows the code knows its hash). The
-- encrypted password of a used or expired code never leaves the server (it comes back NULL, and the
-- used and expired ones are emptied on the way); 20 lookups without a row in an hour from one address stop
-- that address for the rest of the hour.
CREATE OR REPLACE PROCEDURE pairing_code_lire(IN p_hash CHAR(64))
  SQL SECURITY DEFINER
  MODIFIES SQL DATA
BEGIN
  DECLARE v_source VARCHAR(64) DEFAULT SUBSTRING_INDEX(USER(), '@', -1);
  DELETE FROM pairing_tentatives WHERE created_at < NOW() - INTERVAL 1 HOUR;
  IF (SELECT COUNT(*) FROM pairing_tentatives WHERE ip_source = v_source) >= 20 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Trop de codes essayés depuis ce poste : réessayez dans une heure';
  END IF;
  UPDATE pairing_codes SET mdp_chiffre = '' WHERE (utilise = 1 OR expire_at < NOW()) AND mdp_chiffre <> '';
  IF NOT EXISTS (SELECT 1 FROM pairing_codes WHERE code_hash = p_hash) THEN
    INSERT INTO pairing_tentatives (ip_source) VALUES (v_source);
  END IF;
  SELECT id, IF(utilise = 0 AND expire_at >= NOW() AND mdp_chiffre <> '', mdp_chiffre, NULL) AS mdp_chiffre, iv,
         expire_at, utilise
    FROM pairing_codes WHERE code_hash = p_hash;
END //

-- Marks a code used once and forgets its encrypted password: `marques` is 0 when another post
-- redeemed it first or when it has expired.
CREATE OR REPLACE PROCEDURE pairing_code_utiliser(IN p_hash CHAR(64), IN p_id INT UNSIGNED)
  SQL SECURITY DEFINER
  MODIFIES SQL DATA
BEGIN
  UPDATE pairing_codes SET utilise = 1, mdp_chiffre = ''
   WHERE id = p_id AND code_hash = p_hash AND utilise = 0 AND expire_at >= NOW();
  SELECT ROW_COUNT() AS marques, (SELECT expire_at < NOW() FROM pairing_codes WHERE id = p_id) AS expire;
END //

-- Expired codes lose their encrypted password within a minute even when nobody looks them up (the
-- server runs with the event scheduler on).
CREATE OR REPLACE EVENT pairing_codes_expiration
  ON SCHEDULE EVERY 1 MINUTE
  DO UPDATE pairing_codes SET mdp_chiffre = '' WHERE (utilise = 1 OR expire_at < NOW()) AND mdp_chiffre <> '' //

-- A new request; the requesting device's address is the one the server sees. One address sends at
-- most 10 requests an hour, so that the pairing account cannot fill the table.
CREATE OR REPLACE PROCEDURE demande_acces_creer(IN p_poste_id VARCHAR(64), IN p_nom VARCHAR(100),
                                                IN p_plateforme VARCHAR(20), IN p_cle TEXT)
  SQL SECURITY DEFINER
  MODIFIES SQL DATA
BEGIN
  DECLARE v_source VARCHAR(64) DEFAULT SUBSTRING_INDEX(USER(), '@', -1);
  IF (SELECT COUNT(*) FROM demandes_acces
       WHERE ip_source = v_source AND created_at >= NOW() - INTERVAL 1 HOUR) >= 10 THEN
    SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'Trop de demandes d''accès depuis ce poste : réessayez dans une heure';
  END IF;
  INSERT INTO demandes_acces (poste_id, nom_poste, plateforme, cle_publique, ip_source)
  VALUES (p_poste_id, p_nom, p_plateforme, p_cle, v_source);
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
