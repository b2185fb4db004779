#pragma once

// Every text the reader writes on its standard error. The application sorts a failure by the words
// it finds there: "mot de passe" for a wrong password, "trouve pas" for a missing file; every other
// text must stay clear of those words and of the words that name a missing database driver. The
// application shows a failure under its own "Erreur lecture :" line, so no text repeats those words.

namespace orvik::messages {

inline constexpr const char* kUtilisation = "Utilisation : tolvane-orvik -DbPath <fichier>";
inline constexpr const char* kMotDePasse = "Mot de passe incorrect.";
// Followed by the path.
inline constexpr const char* kIntrouvable = "Le système ne trouve pas le fichier ";
inline constexpr const char* kIllisible = "Le fichier ne peut pas être ouvert.";
inline constexpr const char* kPasUneBase = "Ce fichier n'est pas une base Access.";
inline constexpr const char* kChiffrementInconnu =
    "Cette base .accdb est chiffrée d'une façon qui n'est pas prise en charge, ou endommagée.";
inline constexpr const char* kCatalogue = "La liste des tables est illisible (fichier endommagé).";
// Followed by the table's name and kColonneRequete or kTableRequete.
inline constexpr const char* kRequete = "Table ";
inline constexpr const char* kColonneRequete = " : colonne absente ";
inline constexpr const char* kTableRequete = " : table illisible (fichier endommagé).";
inline constexpr const char* kLignesManquantes = " : des lignes sont illisibles (fichier endommagé).";
inline constexpr const char* kTronque = "Le fichier est tronqué.";
inline constexpr const char* kInterrompue = "Fichier endommagé, la lecture s'est arrêtée.";
inline constexpr const char* kMemoire = "Mémoire insuffisante.";
inline constexpr const char* kSortie = "Erreur d'écriture du document.";

}  // namespace orvik::messages
