#pragma once
// The post's preferences store (per user): server address, session, theme, devices, column choices.
// Each call opens the store, so it is safe from any thread.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace preferences {

bool contient(const QString& cle);
QVariant lire(const QString& cle, const QVariant& defaut = {});
QString texte(const QString& cle, const QString& defaut = {});
bool booleen(const QString& cle, bool defaut = false);
qint64 entier(const QString& cle, qint64 defaut = 0);
QStringList liste(const QString& cle);
void ecrire(const QString& cle, const QVariant& valeur);
void supprimer(const QString& cle);
// The file behind the store (for the diagnostics only).
QString fichier();

}  // namespace preferences
