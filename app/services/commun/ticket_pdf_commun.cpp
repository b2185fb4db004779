/*
 * Builds the pieces that roll tickets are assembled from: a page format, header blocks, label and
 * value lines, and formatted quantities. The functions share no state and return values for the
 * caller to place in its own document. The factor k scales the text sizes, while gaps, the rule
 * and the logo keep theirs.
 */
#include "services/commun/ticket_pdf_commun.h"

#include "core/utils/logo_document.h"
#include "platform/pdf/document.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ticketpdf {

pdf::FormatPage format(const QString& formatPapier, double hauteur, double margeHautMm, double margeMm,
                       std::optional<double> margeDroiteMm) {
    const double m = pdf::FormatPage::mm(margeMm);
    // Without a right margin of its own, the page uses margeMm on that side as well as on the left
    // and at the bottom.
    const QMarginsF marges(m, pdf::FormatPage::mm(margeHautMm), pdf::FormatPage::mm(margeDroiteMm.value_or(margeMm)),
                           m);
    // At least that high, taller when the content needs it: one roll ticket, never two pages.
    return pdf::FormatPage::rouleau(formatPapier == u"58" ? 58 : 80, marges, 0, hauteur);
}

QByteArray pageExacte(const QByteArray& octets, const QSizeF& taille) { return pdf::pageExacte(octets, taille); }

QString quantite(double q) {
    const QLocale fr(QLocale::French, QLocale::France);
    // Rounding comes before the whole-number test, so 2.999 prints as "3" and not as "3,00".
    const double arrondi = std::round(q * 100.0) / 100.0;
    if (arrondi == std::floor(arrondi)) return fr.toString(qlonglong(arrondi));
    // 1.5 becomes "1,50", then "1,5". Whole values have already left, so a non-zero decimal stops
    // the trimming before the comma.
    QString t = fr.toString(arrondi, 'f', 2);
    while (t.endsWith(u'0')) t.chop(1);
    return t;
}

QList<pdf::Bloc> entete(const ConfigCave& b, const QString& titre, double k, const QString& module) {
    using pdf::Alignement;
    const pdf::Style grand = pdf::Style{.taille = 13 * k, .gras = true, .alignement = Alignement::Centre};
    const pdf::Style petit = pdf::Style{.taille = 7 * k, .alignement = Alignement::Centre};
    QList<pdf::Bloc> r;
    if (b.logoSurTickets)
        if (auto logo = chargerLogo(b.logoData, b.logoUrl, module)) {
            r << pdf::image(*logo, 40) << pdf::espace(4);
        }
    r << pdf::texte(b.nom.toUpper(), grand);
    // The town is printed only behind an address; alone it is left out.
    if (!b.adresse.isEmpty())
        r << pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, petit);
    QStringList contacts;
    // Order decides who is kept: with all four numbers filled in, mobile3 is dropped.
    for (const QString& t : {b.telephone, b.mobile1, b.mobile2, b.mobile3})
        if (!t.isEmpty() && contacts.size() < 3) contacts << t;
    if (!contacts.isEmpty()) r << pdf::texte(contacts.join(QStringLiteral(" - ")), petit);
    r << pdf::espace(6) << pdf::texte(titre, grand) << pdf::espace(4) << pdf::filet(1);
    return r;
}

pdf::Bloc ligneIdentification(const QString& libelle, const pdf::Bloc& valeur, double ecart, double k,
                              const pdf::Bloc& droite) {
    QList<pdf::Case> cases{{pdf::texte(libelle, pdf::Style{.taille = 8 * k}), pdf::Largeur::naturelle()},
                           {pdf::espace(ecart), pdf::Largeur::fixe(ecart)},
                           {valeur, pdf::Largeur::part()}};
    if (droite) cases << pdf::Case{droite, pdf::Largeur::naturelle()};
    return pdf::ligne(cases, {.vertical = pdf::AlignementVertical::Bas});
}

double largeurCodeBarres(qint64 numero) {
    // 5 digits give 115 points; 8 digits would give 160 and are held to 150.
    return std::clamp(15.0 * double(QString::number(numero).size()) + 40.0, 50.0, 150.0);
}

}  // namespace ticketpdf
