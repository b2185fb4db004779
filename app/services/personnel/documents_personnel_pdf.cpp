/*
 * Translates payslips, salary advances, repayments and sanctions into the content structures of
 * documentpersonnel, each kind once as a sheet and once as a ticket. The functions here choose the
 * wording, the order of the rows and which optional rows appear; genererDocument and genererTicket
 * then do the layout and return the bytes. Amounts are printed as they arrive, with no total or
 * balance worked out here, so the caller must supply figures that agree. Sheet and ticket share
 * their label helpers, which sit in the sheet's namespace, and the repayment documents borrow the
 * advance's.
 */
#include "services/personnel/documents_personnel_pdf.h"

#include "core/utils/formatters.h"
#include "platform/pdf/tableau.h"

#include <QStringList>

using documentpersonnel::ContenuDocument;
using documentpersonnel::ContenuTicket;
using documentpersonnel::CorpsTicket;
using documentpersonnel::LigneInfo;
using documentpersonnel::ParametresTicket;
using documentpersonnel::RangMontant;
using Genre = documentpersonnel::RangMontant::Genre;

namespace {

const QString kDateDocPersonnel = QStringLiteral("dd/MM/yyyy");

// Puts the shop's own currency from its settings after the amount format used on documents. The
// payslip uses it only for the ticket's net amount; its other amounts go through Formatters.
QString sommeDevise(const Montant& m, const ConfigCave& c) {
    return texteMontantDevise(m, StyleMontant::document, c.devise);
}

// Fills ParametresTicket by position. Three strings are followed by three doubles, so two
// arguments swapped within either group would still compile and only show on paper; keep this
// order in step with the structure's fields.
ParametresTicket parametresPersonnel(const QString& formatPapier, const QString& pied, const QString& police,
                                     double margeHautMm, double margeMm, double taille) {
    return {formatPapier, pied, police, margeHautMm, margeMm, taille};
}

}  // namespace

namespace bulletin_paie_pdf {

// Turns "2024-03" into "Mars 2024": the split gives "2024" and "03", and month 3 reads index 2 of
// the list. Text that does not fit comes back unchanged, such as "2024" (one part) or "2024-13"
// (no such month). Parts after the second are ignored, so "2024-03-15" also gives "Mars 2024".
QString _periodeAffichage(const QString& periode) {
    static const QStringList mois{"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                  "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};
    const QStringList p = periode.split(u'-');
    if (p.size() < 2) return periode;
    bool okA = false, okM = false;
    const int annee = p.at(0).toInt(&okA);
    const int m = p.at(1).toInt(&okM);
    // The range check must come before the lookup below, since m - 1 has to lie between 0 and 11
    // for at().
    if (!okA || !okM || m < 1 || m > 12) return periode;
    return mois.at(m - 1) + u' ' + QString::number(annee);
}

// Any value other than the two tested, an empty one included, is shown as cash; a new payment mode
// therefore needs its own line here.
QString _modeLabel(const QString& mode) {
    if (mode == u"mobile") return QStringLiteral("Mobile Money");
    if (mode == u"carte") return QStringLiteral("Carte");
    return QStringLiteral("Espèces");
}

// The rows follow the calculation: base, bonuses and allowances, gross, deductions, net. With a
// base of 150 000, bonuses of 20 000 and an advance deduction of 30 000, the caller should send a
// gross of 170 000 and a net of 140 000. Bonuses, allowances and deductions that are not above
// zero leave no row; base, gross and net are printed even at zero.
QByteArray genererBulletinPaiePdf(const BulletinPaieData& b) {
    ContenuDocument c;
    c.module = QStringLiteral("bulletin_paie_pdf");
    c.titre = QStringLiteral("BULLETIN DE PAIE");
    // The trailing true sets the number and period line in bold. Without a poste the right side
    // stays empty and the employee's name may use the full width.
    c.infos = {{QStringLiteral("Bulletin N° :  %1").arg(b.numero),
                QStringLiteral("Période :  ") + _periodeAffichage(b.periode), true},
               {QStringLiteral("Employé :  ") + b.employeNom,
                b.poste.isEmpty() ? QString() : QStringLiteral("Poste :  ") + b.poste},
               {QStringLiteral("Date de paiement :  ") + b.datePaiement.toString(kDateDocPersonnel)}};
    c.rangs << RangMontant{QStringLiteral("Salaire de base"), Formatters::nombreFcfa(b.salaireBase)};
    if (b.primes > Montant()) c.rangs << RangMontant{QStringLiteral("Primes"), Formatters::nombreFcfa(b.primes)};
    if (b.indemnites > Montant())
        c.rangs << RangMontant{QStringLiteral("Indemnités"), Formatters::nombreFcfa(b.indemnites)};
    c.rangs << RangMontant{QStringLiteral("Salaire brut"), Formatters::nombreFcfa(b.montantBrut), Genre::total};
    // Passed as a positive amount, because genererDocument puts the minus sign before a row of the
    // deduction kind.
    if (b.deductionAvance > Montant())
        c.rangs << RangMontant{QStringLiteral("Déduction avance sur salaire"),
                               Formatters::nombreFcfa(b.deductionAvance), Genre::deduction};
    if (b.deductionSanction > Montant())
        c.rangs << RangMontant{QStringLiteral("Déduction sanction"), Formatters::nombreFcfa(b.deductionSanction),
                               Genre::deduction};
    c.rangs << RangMontant{QStringLiteral("Net à payer"), Formatters::nombreFcfa(b.montantNet), Genre::total};
    c.sous << documentpersonnel::LigneSous{QStringLiteral("Réglé par : ") + _modeLabel(b.modePaiement), 8};
    if (!b.notes.isEmpty()) c.sous << documentpersonnel::LigneSous{QStringLiteral("Observations : ") + b.notes, 6};
    c.creeParNom = b.creeParNom;
    c.employeNom = b.employeNom;
    return documentpersonnel::genererDocument(c, b.config);
}

}  // namespace bulletin_paie_pdf

namespace bulletin_paie_ticket_pdf {

// Shows the same figures as the sheet, but builds its own table, because the ticket frame takes
// finished blocks rather than RangMontant rows. A change to the rows or their conditions has to be
// made in both functions.
QByteArray genererBulletinPaieTicketPdf(const BulletinPaieData& b, const QString& formatPapier, const QString& pied,
                                        const QString& police, double margeHautMm, double margeMm, double taille) {
    const ParametresTicket p = parametresPersonnel(formatPapier, pied, police, margeHautMm, margeMm, taille);
    const double k = p.k();
    CorpsTicket corps(k);
    corps.ligne(QStringLiteral("Employé :"), b.employeNom);
    if (!b.poste.isEmpty()) corps.ligne(QStringLiteral("Poste :"), b.poste);
    corps.ligne(QStringLiteral("Période :"), bulletin_paie_pdf::_periodeAffichage(b.periode)).separateur();

    auto table = std::make_shared<pdf::Tableau>(
        QList<pdf::ColonneTableau>{{3, 0, pdf::Alignement::Gauche}, {2, 0, pdf::Alignement::Droite}},
        pdf::StyleTableau{.corps = pdf::Style{.taille = 8 * k}, .trait = 0.5, .marge = QMarginsF(3, 3, 3, 3)});
    const pdf::Style libelle{.taille = 8 * k};
    const pdf::Style somme{.taille = 8 * k, .gras = true, .alignement = pdf::Alignement::Droite};
    // Does for the ticket what genererDocument does for the sheet's rows, the minus sign included,
    // but without the red. A total returns early with its own smaller bold style on grey: at
    // taille 10, k is 1.25, so totals are set in 8.75 points and ordinary rows in 10. It captures
    // the styles and the table by reference, so it must not outlive this function.
    auto ligneMontant = [&](const QString& l, const Montant& m, Genre g) {
        if (g == Genre::total) {
            const pdf::Style t{.taille = 7 * k, .gras = true};
            table->ligne({pdf::Cellule(l, t), pdf::Cellule(Formatters::nombre(m), t.aligne(pdf::Alignement::Droite))},
                         {.fond = QColor(0xE0, 0xE0, 0xE0)});
            return;
        }
        const QString texte = (g == Genre::deduction ? QStringLiteral("-") : QString()) + Formatters::nombre(m);
        table->ligne({pdf::Cellule(l, libelle), pdf::Cellule(texte, somme)});
    };
    ligneMontant(QStringLiteral("Salaire de base"), b.salaireBase, Genre::ordinaire);
    if (b.primes > Montant()) ligneMontant(QStringLiteral("Primes"), b.primes, Genre::ordinaire);
    if (b.indemnites > Montant()) ligneMontant(QStringLiteral("Indemnités"), b.indemnites, Genre::ordinaire);
    ligneMontant(QStringLiteral("Salaire brut"), b.montantBrut, Genre::total);
    if (b.deductionAvance > Montant())
        ligneMontant(QStringLiteral("Déduction avance"), b.deductionAvance, Genre::deduction);
    if (b.deductionSanction > Montant())
        ligneMontant(QStringLiteral("Déduction sanction"), b.deductionSanction, Genre::deduction);
    // The net amount stands under the table as the ticket's amount line, with the currency,
    // instead of being a last table row.
    corps.bloc(table).espace(6).ligneMontant(QStringLiteral("NET À PAYER :"), sommeDevise(b.montantNet, b.config));
    corps.espace(4).ligne(QStringLiteral("Réglé par :"), bulletin_paie_pdf::_modeLabel(b.modePaiement));
    // Trimmed before the test, so notes made only of spaces leave no label without a value.
    if (!b.notes.trimmed().isEmpty()) corps.ligne(QStringLiteral("Observations :"), b.notes.trimmed());

    // The fields go in by position, in the order of ContenuTicket. kHauteur does not grow with the
    // content, so rows added to the body have to fit within it.
    return documentpersonnel::genererTicket(
        {QStringLiteral("bulletin_paie_ticket_pdf"), QStringLiteral("BULLETIN DE PAIE"), b.numero,
         b.datePaiement.toString(kDateDocPersonnel), kHauteur, corps.blocs()},
        b.config, p);
}

}  // namespace bulletin_paie_ticket_pdf

namespace avance_salaire_pdf {

// Only "caisse" has a wording of its own; another type, such as "comptable", is printed as it is
// stored. Repayments use this label too.
QString _typeLabel(const QString& type) { return type == u"caisse" ? QStringLiteral("Espèces (caisse)") : type; }

// The amount advanced is given the total style to make it stand out, although it comes first. For
// 50 000 with 20 000 repaid there are three rows, the last showing the remaining 30 000; with
// nothing repaid the middle row goes and the balance stays.
QByteArray genererAvanceSalairePdf(const AvanceSalairePdfData& a) {
    ContenuDocument c;
    c.module = QStringLiteral("avance_salaire_pdf");
    c.titre = QStringLiteral("AVANCE SUR SALAIRE");
    c.infos = {{QStringLiteral("Avance N° :  %1").arg(a.numero),
                QStringLiteral("Date :  ") + a.dateAvance.toString(kDateDocPersonnel), true},
               {QStringLiteral("Employé :  ") + a.employeNom},
               {QStringLiteral("Mode :  ") + _typeLabel(a.type)}};
    // The month may be absent or present but empty, and both drop the line; the first test also
    // guards the dereference.
    if (a.moisPrelevement && !a.moisPrelevement->isEmpty())
        c.infos << LigneInfo{QStringLiteral("Mois de prélèvement prévu :  ") + *a.moisPrelevement};
    c.rangs << RangMontant{QStringLiteral("Montant de l'avance"), sommeDevise(a.montant, a.config), Genre::total};
    if (a.rembourse > Montant())
        c.rangs << RangMontant{QStringLiteral("Déjà remboursé"), sommeDevise(a.rembourse, a.config)};
    c.rangs << RangMontant{QStringLiteral("Solde restant"), sommeDevise(a.solde, a.config)};
    if (!a.motif.trimmed().isEmpty())
        c.sous << documentpersonnel::LigneSous{QStringLiteral("Motif : ") + a.motif.trimmed(), 8};
    c.creeParNom = a.creeParNom;
    c.employeNom = a.employeNom;
    return documentpersonnel::genererDocument(c, a.config);
}

}  // namespace avance_salaire_pdf

namespace avance_salaire_ticket_pdf {

QByteArray genererAvanceSalaireTicketPdf(const AvanceSalairePdfData& a, const QString& formatPapier,
                                         const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                         double taille) {
    const ParametresTicket p = parametresPersonnel(formatPapier, pied, police, margeHautMm, margeMm, taille);
    CorpsTicket corps(p.k());
    corps.ligne(QStringLiteral("Employé :"), a.employeNom)
        .ligne(QStringLiteral("Mode :"), avance_salaire_pdf::_typeLabel(a.type));
    if (a.moisPrelevement && !a.moisPrelevement->isEmpty())
        corps.ligne(QStringLiteral("Mois prélèvement :"), *a.moisPrelevement);
    corps.separateur().ligneMontant(QStringLiteral("MONTANT :"), sommeDevise(a.montant, a.config));
    // Repaid part and balance appear together or not at all, so an untouched advance shows just
    // its amount, whereas the sheet keeps its balance row.
    if (a.rembourse > Montant())
        corps.espace(4)
            .ligne(QStringLiteral("Déjà remboursé :"), sommeDevise(a.rembourse, a.config))
            .ligne(QStringLiteral("Solde restant :"), sommeDevise(a.solde, a.config));
    if (!a.motif.trimmed().isEmpty()) corps.espace(4).ligne(QStringLiteral("Motif :"), a.motif.trimmed());
    return documentpersonnel::genererTicket(
        {QStringLiteral("avance_salaire_ticket_pdf"), QStringLiteral("AVANCE SUR SALAIRE"), a.numero,
         a.dateAvance.toString(kDateDocPersonnel), kHauteur, corps.blocs()},
        a.config, p);
}

}  // namespace avance_salaire_ticket_pdf

namespace remboursement_avance_pdf {

// Shows this one repayment only: the data printed holds no balance, so the single row is the
// amount received, in the total style.
QByteArray genererRemboursementAvancePdf(const RemboursementAvancePdfData& r) {
    ContenuDocument c;
    c.module = QStringLiteral("remboursement_avance_pdf");
    c.titre = QStringLiteral("REMBOURSEMENT D'AVANCE");
    c.infos = {{QStringLiteral("Remboursement N° :  %1").arg(r.numero),
                QStringLiteral("Date :  ") + r.dateRemboursement.toString(kDateDocPersonnel), true},
               {QStringLiteral("Employé :  ") + r.employeNom},
               {QStringLiteral("Mode :  ") + avance_salaire_pdf::_typeLabel(r.type)}};
    c.rangs << RangMontant{QStringLiteral("Montant remboursé"), sommeDevise(r.montant, r.config), Genre::total};
    if (!r.notes.trimmed().isEmpty())
        c.sous << documentpersonnel::LigneSous{QStringLiteral("Observations : ") + r.notes.trimmed(), 8};
    c.creeParNom = r.creeParNom;
    c.employeNom = r.employeNom;
    return documentpersonnel::genererDocument(c, r.config);
}

}  // namespace remboursement_avance_pdf

namespace remboursement_avance_ticket_pdf {

QByteArray genererRemboursementAvanceTicketPdf(const RemboursementAvancePdfData& r, const QString& formatPapier,
                                               const QString& pied, const QString& police, double margeHautMm,
                                               double margeMm, double taille) {
    const ParametresTicket p = parametresPersonnel(formatPapier, pied, police, margeHautMm, margeMm, taille);
    CorpsTicket corps(p.k());
    corps.ligne(QStringLiteral("Employé :"), r.employeNom)
        .ligne(QStringLiteral("Mode :"), avance_salaire_pdf::_typeLabel(r.type))
        .separateur()
        .ligneMontant(QStringLiteral("MONTANT :"), sommeDevise(r.montant, r.config));
    // The 4 points set the notes apart from the amount line and are added only when there are
    // notes.
    if (!r.notes.trimmed().isEmpty()) corps.espace(4).ligne(QStringLiteral("Observations :"), r.notes.trimmed());
    return documentpersonnel::genererTicket(
        {QStringLiteral("remboursement_avance_ticket_pdf"), QStringLiteral("REMBOURSEMENT D'AVANCE"), r.numero,
         r.dateRemboursement.toString(kDateDocPersonnel), kHauteur, corps.blocs()},
        r.config, p);
}

}  // namespace remboursement_avance_ticket_pdf

namespace sanction_pdf {

// The amount is a total row rather than a deduction, so it carries no minus sign even once it has
// been taken from a payslip.
QByteArray genererSanctionPdf(const SanctionPdfData& s) {
    ContenuDocument c;
    c.module = QStringLiteral("sanction_pdf");
    c.titre = QStringLiteral("SANCTION");
    c.infos = {{QStringLiteral("Sanction N° :  %1").arg(s.numero),
                QStringLiteral("Date :  ") + s.dateSanction.toString(kDateDocPersonnel), true},
               {QStringLiteral("Employé :  ") + s.employeNom},
               {QStringLiteral("Type :  ") + s.typeSanctionNom}};
    c.rangs << RangMontant{QStringLiteral("Montant de la sanction"), sommeDevise(s.montant, s.config), Genre::total};
    // The status is printed in both cases, so it is the first line under the table with an 8-point
    // gap; the reason follows at 6, as the notes do on the payslip.
    c.sous << documentpersonnel::LigneSous{s.deduite ? QStringLiteral("Statut : déduite sur bulletin de paie")
                                                     : QStringLiteral("Statut : non encore déduite"),
                                           8};
    if (!s.motif.trimmed().isEmpty())
        c.sous << documentpersonnel::LigneSous{QStringLiteral("Motif : ") + s.motif.trimmed(), 6};
    c.creeParNom = s.creeParNom;
    c.employeNom = s.employeNom;
    return documentpersonnel::genererDocument(c, s.config);
}

}  // namespace sanction_pdf

namespace sanction_ticket_pdf {

QByteArray genererSanctionTicketPdf(const SanctionPdfData& s, const QString& formatPapier, const QString& pied,
                                    const QString& police, double margeHautMm, double margeMm, double taille) {
    const ParametresTicket p = parametresPersonnel(formatPapier, pied, police, margeHautMm, margeMm, taille);
    CorpsTicket corps(p.k());
    corps.ligne(QStringLiteral("Employé :"), s.employeNom)
        .ligne(QStringLiteral("Type :"), s.typeSanctionNom)
        .separateur()
        .ligneMontant(QStringLiteral("MONTANT :"), sommeDevise(s.montant, s.config))
        .espace(4)
        .ligne(QStringLiteral("Statut :"),
               s.deduite ? QStringLiteral("Déduite sur bulletin de paie") : QStringLiteral("Non déduite"));
    // No extra space is needed here: the status line above is always present and already follows
    // the 4 points after the amount.
    if (!s.motif.trimmed().isEmpty()) corps.ligne(QStringLiteral("Motif :"), s.motif.trimmed());
    return documentpersonnel::genererTicket(
        {QStringLiteral("sanction_ticket_pdf"), QStringLiteral("SANCTION"), s.numero,
         s.dateSanction.toString(kDateDocPersonnel), kHauteur, corps.blocs()},
        s.config, p);
}

}  // namespace sanction_ticket_pdf
