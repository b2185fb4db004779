#pragma once
// The installation's settings, the same on every post of a shop: the initial password of accounts
// that never had one, the default password of new accounts, the pairing account's password and the
// CA that signed the server's certificate, carried as its PEM text ("ca_pem") so that every post has
// it (an older file may name a CA file instead, "fichier_ca"). Read from data/installation.json beside the program,
// then <root>/config/installation.json, whose values win.

#include <QString>

namespace installation {

QString motDePasseInitial();  // accepted while an account's hash is the placeholder marker
QString motDePasseDefaut();   // given to a new account saved without a password (six digits)
QString motDePassePairing();  // the restricted pairing account
QString fichierCA();          // empty: none configured
QByteArray caPem();           // the CA's PEM text; empty: none carried
// Any other key ("" when absent).
QString valeur(const QString& cle);
// Forgets what was read (tests that change the files).
void recharger();

}  // namespace installation
