/*
 * Names codepoints of the icon font as typed compile-time constants, so a page picks a pictogram
 * by name instead of repeating a hexadecimal number. A constexpr variable at namespace scope has
 * internal linkage, so many source files can include this header without clashing at link time.
 * The values lie in Unicode's private use area, U+E000 to U+F8FF, which has no standard
 * characters: a code gives its picture only when drawn with the icon font, and a text font would
 * show a blank or a box. A new entry therefore needs a codepoint that the icon font really
 * contains.
 */
#pragma once
// The pictograms of the settings pages (codepoints of the icon font, beside the shell's own).

#include "core/widgets/icones.h"

namespace glyphes {

constexpr auto crayon = icones::Glyphe(0xe3c9);
constexpr auto corbeille = icones::Glyphe(0xe872);
constexpr auto plus = icones::Glyphe(0xe145);
constexpr auto personneAjout = icones::Glyphe(0xe7fe);
constexpr auto recherche = icones::Glyphe(0xe8b6);
constexpr auto boutique = icones::Glyphe(0xea12);
constexpr auto caisse = icones::Glyphe(0xf17e);
constexpr auto personnes = icones::Glyphe(0xe7fb);
constexpr auto cocheCercle = icones::Glyphe(0xe86c);
constexpr auto bouclier = icones::Glyphe(0xe32a);
constexpr auto inventaire = icones::Glyphe(0xe1a1);
constexpr auto grille = icones::Glyphe(0xe9b0);
constexpr auto badge = icones::Glyphe(0xea67);
constexpr auto historique = icones::Glyphe(0xe889);
constexpr auto banque = icones::Glyphe(0xe84f);
constexpr auto carteBancaire = icones::Glyphe(0xe870);
constexpr auto echange = icones::Glyphe(0xe8d4);
constexpr auto info = icones::Glyphe(0xe88e);
constexpr auto image = icones::Glyphe(0xe3f4);
constexpr auto vente = icones::Glyphe(0xe8cc);
constexpr auto entrepot = icones::Glyphe(0xe179);
constexpr auto localisation = icones::Glyphe(0xe0c8);
constexpr auto contact = icones::Glyphe(0xe0cf);
constexpr auto legal = icones::Glyphe(0xe90e);
constexpr auto pourcent = icones::Glyphe(0xeb58);
constexpr auto paiements = icones::Glyphe(0xef63);
constexpr auto telephone = icones::Glyphe(0xe324);
constexpr auto categorie = icones::Glyphe(0xe574);
constexpr auto horloge = icones::Glyphe(0xe8b5);
constexpr auto alerte = icones::Glyphe(0xe002);
constexpr auto casier = icones::Glyphe(0xe1db);
constexpr auto attente = icones::Glyphe(0xf1bb);
constexpr auto cadenas = icones::Glyphe(0xe897);
constexpr auto deplier = icones::Glyphe(0xe5cf);
constexpr auto toggleOn = icones::Glyphe(0xe9f6);

}  // namespace glyphes
