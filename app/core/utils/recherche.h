#pragma once
// Screen filters match as people type: "moet" finds "Moët & Chandon", "AICHA" finds "Aïcha".

#include <QString>

namespace recherche {

// The text folded for matching: accents dropped, case folded, "œ" and "æ" spelt out.
QString cle(const QString& texte);
// Whether `texte` holds `cherche` once both are folded; an empty search holds everywhere.
bool contient(const QString& texte, const QString& cherche);

}  // namespace recherche
