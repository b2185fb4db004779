/*
 * Averages an amount over a count, and turns a stored payment mode into its label, colour and
 * pictogram. The three mappings test the same codes separately, so a new mode needs a branch in
 * each.
 */
#include "models/statistiques.h"

Montant StatKpis::moyenne(const Montant& total, qint64 n) {
    if (n < 1) return {};
    // Integer division truncates toward zero, so n / 2 takes the sign of c: 5 hundredths over 2
    // give (5 + 1) / 2 = 3, and -5 give -3.
    const int64_t c = total.enCentimes();
    // Half away from zero, in whole hundredths.
    const int64_t q = (c >= 0 ? c + n / 2 : c - n / 2) / n;
    return Montant::centimes(q);
}

QString StatModePaiement::label() const {
    if (mode == u"especes" || mode == u"cash") return QStringLiteral("Espèces");
    if (mode == u"mobile") return QStringLiteral("Mobile Money");
    if (mode == u"carte") return QStringLiteral("Carte bancaire");
    if (mode == u"credit") return QStringLiteral("Crédit");
    return mode;
}

uint32_t StatModePaiement::couleur() const {
    if (mode == u"especes" || mode == u"cash") return 0xFF27AE60;
    if (mode == u"mobile") return 0xFF16A085;
    if (mode == u"carte") return 0xFF1A3A5C;
    if (mode == u"credit") return 0xFFE74C3C;
    return 0xFF2E86AB;
}

QString StatModePaiement::icone() const {
    if (mode == u"especes" || mode == u"cash") return QStringLiteral("billets");
    if (mode == u"mobile") return QStringLiteral("mobile");
    if (mode == u"carte") return QStringLiteral("carte");
    if (mode == u"credit") return QStringLiteral("attente");
    return QStringLiteral("argent");
}
