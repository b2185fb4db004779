#pragma once
// The post's preferences store (per user): server address, session, theme, devices, column choices.
// Each call opens the store, so it is safe from any thread.

#include <QString>
#include <QStringList>
#include <QList>
#include <QPair>
#include <QVariant>

namespace preferences {

bool contient(const QString& cle);
QVariant lire(const QString& cle, const QVariant& defaut = {});
QString texte(const QString& cle, const QString& defaut = {});
bool booleen(const QString& cle, bool defaut = false);
qint64 entier(const QString& cle, qint64 defaut = 0);
QStringList liste(const QString& cle);
void ecrire(const QString& cle, const QVariant& valeur);
// Several keys in one opening of the store: the values in the order of the keys (invalid when absent).
QList<QVariant> lirePlusieurs(const QStringList& cles);
// Writes the pairs in their order and flushes once; false when the store could not be written.
bool ecrirePlusieurs(const QList<QPair<QString, QVariant>>& valeurs);
void supprimer(const QString& cle);
// The file behind the store (for the diagnostics only).
QString fichier();

}  // namespace preferences
