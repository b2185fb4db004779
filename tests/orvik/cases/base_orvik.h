#pragma once
// A legacy database with the 28 tables the import reads, two or three rows in each, and the ways to
// spoil it that the tests need.

#include "ecrivain_access.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace orviktest {

std::vector<accesstest::Table> baseComplete();

accesstest::Table& table(std::vector<accesstest::Table>& base, const QString& nom);
void retirerTable(std::vector<accesstest::Table>& base, const QString& nom);
void retirerColonne(std::vector<accesstest::Table>& base, const QString& table, const QString& colonne);

// Writes the file in the process's temporary folder and returns its path.
QString ecrireFichier(const QString& nom, const std::vector<accesstest::Table>& base,
                      const accesstest::Options& options = {});
QString ecrireOctets(const QString& nom, const QByteArray& octets);

struct Sortie {
    int code = -1;
    QByteArray sortie, erreur;
};

// Runs the reader on a file, the password on its standard input.
Sortie lancer(const QString& chemin, const QByteArray& motDePasse = {});
Sortie lancerArguments(const QStringList& arguments, const QByteArray& entree);

}  // namespace orviktest
