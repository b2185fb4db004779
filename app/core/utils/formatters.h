#pragma once
// Display and conversion helpers shared by every screen: months, names, statistics amounts,
// telephone numbers and the quoting of text written into an SQL literal. Pure functions; none throws.

#include <QString>

class Montant;
class QDate;
class QDateTime;

// Month texts, names and statistics amounts. Holder of static operations only.
class Formatters {
public:
    Formatters() = delete;

    // The current month as shown ("03-2025"), `aujourdhui` read from the caller's clock.
    static QString moisAnneeActuelAffichage(const QDate& aujourdhui);
    // Stored "2025-03" to shown "03-2025"; any text that is not exactly two pieces stays as it is.
    static QString moisAnneeAffichage(const QString& stocke);
    // Shown "03-2025" (trimmed) to stored "2025-03"; otherwise the trimmed text.
    static QString moisAnneeVersStockage(const QString& affiche);
    // "  mARIE   lOUISE " gives "Marie Louise".
    static QString prenom(const QString& texte);
    // Trimmed, upper case.
    static QString nomFamille(const QString& texte);
    // Whole FCFA in the French currency format: groups split by U+202F, U+00A0 before "FCFA".
    static QString montant(double valeur);
    // The same for an exact amount, rounded to whole FCFA (halves away from zero).
    static QString fcfa(const Montant& m);
    // Whole units grouped by thousands as the French locale writes them ("12 345"), the figure of
    // the printed documents.
    static QString nombre(const Montant& m);
    // The same followed by " FCFA".
    static QString nombreFcfa(const Montant& m);
    // "dd/MM/yyyy" and "dd/MM/yyyy HH:mm", as every list and document writes its dates.
    static QString date(const QDate& d);
    static QString dateHeure(const QDateTime& d);
};

// Digits of a stored telephone number grouped by two ("70 41 58 9"); "" without digits.
QString formatTelephoneAffichage(const QString& texte);
// The digits of a text grouped by two, one space between groups.
QString grouperParDeux(const QString& chiffres);
// For a text placed between single quotes: backslashes doubled first, then quotes.
QString sqlEscape(const QString& texte);
