-- Shop configuration, reference lists, user and waiter accounts, waiter presence.
-- Flags are 1/0; a NULL flag or text takes the reader's default, so most columns accept NULL.

-- The shop record: one row, id 1, provided by the seed.
CREATE TABLE IF NOT EXISTS boutiques (
  id INT NOT NULL,
  nom VARCHAR(150) NULL,
  adresse VARCHAR(255) NULL,
  ville VARCHAR(100) NULL,
  pays VARCHAR(100) NULL,
  telephone VARCHAR(50) NULL,
  mobile1 VARCHAR(50) NULL,
  mobile2 VARCHAR(50) NULL,
  mobile3 VARCHAR(50) NULL,
  email VARCHAR(150) NULL,
  site_web VARCHAR(255) NULL,
  devise VARCHAR(20) NULL DEFAULT 'FCFA',
  rccm VARCHAR(100) NULL,
  ifu VARCHAR(100) NULL,
  num_autorisation VARCHAR(100) NULL,
  taux_tva DECIMAL(6,2) NULL DEFAULT 0,
  mentions_legales TEXT NULL,
  entete_facture TEXT NULL,
  regime_fiscal VARCHAR(100) NULL,
  format_facture VARCHAR(5) NULL DEFAULT 'A4',
  logo_url TEXT NULL,
  logo_data MEDIUMTEXT NULL,
  logo_sur_tickets TINYINT(1) NULL DEFAULT 1,
  logo_sur_pdf TINYINT(1) NULL DEFAULT 1,
  signataire VARCHAR(150) NULL,
  remise_activee TINYINT(1) NULL DEFAULT 0,
  remise_defaut_pct DECIMAL(6,2) NULL DEFAULT 0,
  magasin_actif TINYINT(1) NULL DEFAULT 0,
  images_produits_actives TINYINT(1) NULL DEFAULT 0,
  routage_caisse VARCHAR(20) NULL DEFAULT 'toutes',
  caissier_unique_actif TINYINT(1) NULL DEFAULT 0,
  vente_lot_activee TINYINT(1) NULL DEFAULT 0,
  vente_lot_visible_pour VARCHAR(20) NULL DEFAULT 'tous',
  vente_lot_coche_defaut TINYINT(1) NULL DEFAULT 0,
  vente_lot_produits_sans_casier VARCHAR(20) NULL DEFAULT 'unite',
  affichage_stock_reserve VARCHAR(20) NULL DEFAULT 'colonne',
  autoriser_vente_stock_reserve TINYINT(1) NULL DEFAULT 0,
  affichage_stock_type VARCHAR(20) NULL DEFAULT 'vendable',
  seuil_stock_minimum_defaut DECIMAL(12,3) NULL DEFAULT 5,
  mobile_money_actif TINYINT(1) NULL DEFAULT 1,
  carte_actif TINYINT(1) NULL DEFAULT 0,
  qte_casier_actif TINYINT(1) NULL DEFAULT 1,
  avoir_monnaie_validite_valeur INT NULL DEFAULT 0,
  avoir_monnaie_validite_unite VARCHAR(10) NULL DEFAULT 'jours',
  avoir_boisson_validite_valeur INT NULL DEFAULT 0,
  avoir_boisson_validite_unite VARCHAR(10) NULL DEFAULT 'jours',
  sauvegarde_poste_maitre VARCHAR(255) NULL,
  PRIMARY KEY (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Cash registers. The two lock columns belong to the register closing.
CREATE TABLE IF NOT EXISTS caisses (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) NOT NULL,
  actif TINYINT(1) NOT NULL DEFAULT 1,
  verrouillee_par INT NULL,
  verrouillee_depuis DATETIME NULL,
  PRIMARY KEY (id),
  KEY idx_caisses_nom (nom),
  KEY idx_caisses_actif_nom (actif, nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Packaging and pallet types; valeur is the value of one unit in the shop's currency.
CREATE TABLE IF NOT EXISTS emballages (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) NOT NULL,
  type VARCHAR(20) NULL DEFAULT 'emballage',
  valeur DECIMAL(12,2) NULL DEFAULT 0,
  actif TINYINT(1) NOT NULL DEFAULT 1,
  livrable TINYINT(1) NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY idx_emballages_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS banques (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(150) NOT NULL,
  actif TINYINT(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY idx_banques_nom (nom)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The shop's accounts; a bank is deleted together with its accounts, in one transaction.
CREATE TABLE IF NOT EXISTS comptes_bancaires (
  id INT NOT NULL AUTO_INCREMENT,
  banque_id INT NOT NULL,
  intitule VARCHAR(150) NOT NULL DEFAULT '',
  numero_compte VARCHAR(100) NOT NULL DEFAULT '',
  actif TINYINT(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY idx_comptes_bancaires_banque (banque_id, intitule),
  CONSTRAINT fk_comptes_bancaires_banque FOREIGN KEY (banque_id) REFERENCES banques (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Mobile-payment codes printed at the foot of order slips.
CREATE TABLE IF NOT EXISTS codes_paiement_mobile (
  id INT NOT NULL AUTO_INCREMENT,
  libelle VARCHAR(100) NOT NULL DEFAULT '',
  code VARCHAR(100) NOT NULL DEFAULT '',
  detenteur VARCHAR(150) NOT NULL DEFAULT '',
  actif TINYINT(1) NOT NULL DEFAULT 1,
  PRIMARY KEY (id),
  KEY idx_codes_paiement_mobile_libelle (libelle)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Every account that signs in. Logins are not unique: the sign-in takes the first active one, and a
-- retired account may keep the login of its successor. The lock end keeps microseconds so that the
-- minutes announced right after a lock read 15, not 16. doit_changer_mdp: the account chooses a new
-- password at its next sign-in (the accounts of the legacy import).
CREATE TABLE IF NOT EXISTS utilisateurs (
  id INT NOT NULL AUTO_INCREMENT,
  nom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NULL,
  prenom VARCHAR(100) COLLATE utf8mb4_uca1400_ai_ci NULL,
  login VARCHAR(100) NOT NULL,
  mot_de_passe VARCHAR(255) NULL,
  role VARCHAR(20) NULL DEFAULT 'caissier',
  caisse_id INT NULL,
  permissions TEXT NULL,
  actif TINYINT(1) NOT NULL DEFAULT 1,
  derniere_connexion DATETIME NULL,
  tentatives_echouees INT NULL DEFAULT 0,
  verrouille_jusqu_a DATETIME(6) NULL,
  doit_changer_mdp TINYINT(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (id),
  KEY idx_utilisateurs_login (login, actif),
  KEY idx_utilisateurs_role_nom (role, nom, prenom),
  KEY idx_utilisateurs_caisse (caisse_id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- One row per waiter and day; the marking relies on the unique key.
CREATE TABLE IF NOT EXISTS serveurs_presence (
  serveur_id INT NOT NULL,
  serveur_nom_cache VARCHAR(255) NULL,
  date DATE NOT NULL,
  present TINYINT(1) NOT NULL DEFAULT 0,
  marque_par INT NULL,
  marque_par_nom_cache VARCHAR(255) NULL,
  marque_le DATETIME NULL,
  UNIQUE KEY uq_serveurs_presence_serveur_date (serveur_id, date),
  KEY idx_serveurs_presence_date (date, present)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
