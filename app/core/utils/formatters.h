#pragma once
// Display and conversion helpers shared by every screen: months, names, statistics amounts,
// telephone numbers and the quoting of text written into an SQL literal. Pure functions; none throws.

#include <QString>

#include <optional>

class Montant;
class Quantite;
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
    // `texteMontant` in the screen style: "12 345 FCFA".
    static QString fcfa(const Montant& m);
    // `texteMontant` in the document style: "12 345", the figure of the printed documents.
    static QString nombre(const Montant& m);
    // The same text as `fcfa`, the name the documents call it by.
    static QString nombreFcfa(const Montant& m);
    // "dd/MM/yyyy" and "dd/MM/yyyy HH:mm", as every list and document writes its dates.
    static QString date(const QDate& d);
    static QString dateHeure(const QDateTime& d);
};

// How an amount is written as text. Every style assembles its bytes itself, so that they never depend
// on the locale data of the machine.
enum class StyleMontant {
    ecran,      // "12 345 FCFA": whole units rounded half away from zero, U+202F between groups, U+00A0
                // before "FCFA"
    document,   // "12 345": the same figure without the currency (lists and printed documents)
    decimales,  // "12 345,5": to the hundredth, a decimal comma, no trailing zero, U+202F between groups
    ticket,     // "12 345": whole units toward zero, plain spaces (what a receipt printer's code page holds)
    facture,    // "12 345,00": the document figure and ",00" (the lines of an invoice)
};
// Which amounts carry a sign: `moins` only the negative ones, `ecart` also "+" in front of 0 and above
// (the gaps of a closing).
enum class SigneMontant { moins, ecart };
QString texteMontant(const Montant& m, StyleMontant style, SigneMontant signe = SigneMontant::moins);
// The one writing of an amount followed by its currency ("12 345 FCFA", "12 345 XOF"): the figure in
// `style`, then U+00A0, so that the currency never goes to a line of its own (a plain space in the
// ticket style), then `devise`. The screen style is this writing of the document figure with "FCFA".
QString texteMontantDevise(const Montant& m, StyleMontant style, const QString& devise,
                           SigneMontant signe = SigneMontant::moins);
// A quantity as every screen and document writes it ("#,##0.##"): rounded to the hundredth half away
// from zero, U+202F between groups, a decimal comma, no trailing zero ("1 234,5", "0" for -0,004).
QString texteQuantite(const Quantite& q);
// The one reading of a typed quantity, on every screen: what `texteQuantite` writes and what a person
// types. Blanks dropped (a space, U+00A0 or U+202F: "1 234"), "," or "." as the decimal point ("1,5",
// "12,"), an optional sign; nothing for an empty text or one that is not a decimal number ("abc",
// "1,2.3", "1e3"). Each field judges the sign and the zero itself.
std::optional<Quantite> lireQuantiteSaisie(const QString& texte);
// The digits of a whole number grouped by three with `separateur`, "-" in front of a negative one:
// the grouping of every amount, and of the counts and typed figures that are no amount.
QString grouperMilliers(qint64 n, QChar separateur);

// Digits of a stored telephone number grouped by two ("70 41 58 9"); "" without digits.
QString formatTelephoneAffichage(const QString& texte);
// The digits of a text grouped by two, one space between groups.
QString grouperParDeux(const QString& chiffres);
// For a text placed between single quotes: backslashes doubled first, then quotes.
QString sqlEscape(const QString& texte);
