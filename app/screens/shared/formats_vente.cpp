/*
 * Formats the till's numbers and reads typed ones back; on unreadable input a quantity falls back
 * to 0, while an amount gives nothing.
 */
#include "screens/shared/formats_vente.h"

#include "core/utils/formatters.h"

namespace vente {

namespace {

// The digit's value is the index into the table, so its entries must run from 0 to 9: with the
// superscripts, "12,5" becomes "¹²·⁵".
QString remplacerChiffres(const QString& texte, const char16_t (&table)[10]) {
    QString r;
    r.reserve(texte.size());
    for (const QChar c : texte) {
        if (c >= u'0' && c <= u'9')
            r += QChar(table[c.unicode() - u'0']);
        else if (c == u'.' || c == u',')
            r += QChar(0x00B7);
        else
            r += c;
    }
    return r;
}

}  // namespace

QString nfQ(Quantite q) { return texteQuantite(q); }

QString enExposant(const QString& texte) {
    // Superscript 1, 2 and 3 lie outside the block of the others, so an offset from 0x2070 would
    // not do.
    static constexpr char16_t t[10] = {0x2070, 0x00B9, 0x00B2, 0x00B3, 0x2074, 0x2075, 0x2076, 0x2077, 0x2078, 0x2079};
    return remplacerChiffres(texte, t);
}

QString enIndice(const QString& texte) {
    static constexpr char16_t t[10] = {0x2080, 0x2081, 0x2082, 0x2083, 0x2084, 0x2085, 0x2086, 0x2087, 0x2088, 0x2089};
    return remplacerChiffres(texte, t);
}

std::optional<Montant> lireMontantAvoir(const QString& texte) {
    const std::optional<Montant> m = Montant::lireDecimalVirgule(texte);
    if (!m || *m <= Montant()) return std::nullopt;
    return m;
}

Quantite lireQuantite(const QString& texte) { return lireQuantiteSaisie(texte).value_or(Quantite()); }

}  // namespace vente
