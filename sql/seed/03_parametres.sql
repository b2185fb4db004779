-- The shop record and the first administrator. The administrator's hash is the placeholder marker:
-- the installation's initial password signs in once and leads straight to the forced change.
INSERT IGNORE INTO boutiques (id, nom) VALUES (1, 'TOLVANE');
INSERT IGNORE INTO utilisateurs (id, nom, prenom, login, mot_de_passe, role, caisse_id, permissions, actif,
                                 tentatives_echouees)
  VALUES (1, 'Administrateur', '', 'admin', '$2y$10$placeholder', 'admin', NULL, '[]', 1, 0);
