/*
 * Turns one selection of a sales journal into the bytes of a portrait PDF. Small functions derive
 * the labels, the title and the period line from their arguments; _construireListePdf calls them
 * while it stacks the shop's header, the title line, one table, then the count and the total. No
 * service or widget is consulted, so the caller hands over the rows and the sum already computed.
 * Both journals share this path, and the flag commandes switches the columns and the wording.
 */
#include "screens/journaux/journal_liste_pdf.h"

#include "core/utils/formatters.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"

#include <QStringList>

#include <memory>

namespace journalpdf {

// The match is exact: "Carte" with a capital or a value with a stray space comes back as it is.
QString libelleMode(const QString& mode) {
    if (mode == u"cash" || mode == u"especes") return QStringLiteral("Espèces");
    if (mode == u"mobile") return QStringLiteral("Mobile");
    if (mode == u"carte") return QStringLiteral("Carte");
    if (mode == u"credit") return QStringLiteral("Crédit");
    if (mode == u"mixte") return QStringLiteral("Mixte");
    if (mode == u"tous") return QStringLiteral("Tous");
    return mode;
}

QString libelleStatut(Journal j, const QString& statut) {
    // Both spellings of closed count for both journals, so a row stored "fermé" reads "Réglé" as a
    // cashing and "Encaissée" as an order.
    const bool ferme = statut == u"ferme" || statut == u"fermé";
    if (j == Journal::encaissement) {
        if (ferme) return QStringLiteral("Réglé");
        if (statut == u"annule") return QStringLiteral("Annulé");
        return statut;
    }
    if (ferme) return QStringLiteral("Encaissée");
    if (statut == u"en_attente") return QStringLiteral("En attente");
    if (statut == u"annule") return QStringLiteral("Annulée");
    return statut;
}

QString libelleStatut(Journal j, const LigneHistorique& h) {
    // The amount owed is tested before the stored status: a cashing stored "ferme" with 500 still
    // owing reads "Crédit", and the same row with nothing owing reads "Réglé".
    if (j == Journal::encaissement && h.resteDu > Montant()) return QStringLiteral("Crédit");
    return libelleStatut(j, h.statut);
}

// Builds the title by appending one suffix per active filter, so "tous" leaves the bare title.
// Cashings with status "annule" and mode "mobile" give "JOURNAL D'ENCAISSEMENT — ANNULÉS —
// MOBILE". The order title ignores the mode.
QString titre(const ListeJournal& l) {
    const QString tiret = QStringLiteral(" — ");
    if (l.journal == Journal::commande) {
        QString t = QStringLiteral("JOURNAL DE COMMANDE CLIENT");
        if (l.statut == u"ferme") t += tiret + QStringLiteral("ENCAISSÉES");
        if (l.statut == u"en_attente") t += tiret + QStringLiteral("EN ATTENTE");
        if (l.statut == u"annule") t += tiret + QStringLiteral("ANNULÉES");
        return t;
    }
    QString t = QStringLiteral("JOURNAL D'ENCAISSEMENT");
    if (l.statut == u"ferme") t += tiret + QStringLiteral("RÉGLÉS");
    if (l.statut == u"annule") t += tiret + QStringLiteral("ANNULÉS");
    // The label is looked up before the capitals are applied: "especes" becomes "ESPÈCES" with its
    // accent.
    if (l.mode != u"tous") t += tiret + libelleMode(l.mode).toUpper();
    return t;
}

QString periode(const ListeJournal& l) {
    QString p = QStringLiteral("Du ") + Formatters::date(l.du) + QStringLiteral(" au ") + Formatters::date(l.au);
    // Trimmed before the test, so a search of spaces alone adds no empty quotes to the line.
    const QString r = l.recherche.trimmed();
    if (!r.isEmpty()) p += QStringLiteral("  |  \"") + r + QLatin1Char('"');
    return p;
}

// Works on a copy of the style. Without wrapping and with one line at most, a long client name
// cannot make its row taller than the others.
pdf::Cellule _cellListe(const QString& texte, const pdf::Style& style, pdf::Alignement alignement) {
    pdf::Style s = style;
    s.retourLigne = false;
    s.maxLignes = 1;
    s.alignement = alignement;
    return pdf::Cellule(texte, s).aligne(alignement);
}

QByteArray _construireListePdf(const ConfigCave& b, const ListeJournal& l, const pdf::PolicePtr& gras,
                               const pdf::PolicePtr& regulier, const pdf::FormatPage& format, bool a4) {
    using pdf::Alignement;
    const bool commandes = l.journal == Journal::commande;
    const double tNom = a4 ? 20 : 15, tEntete = a4 ? 13 : 10, tTitre = a4 ? 11 : 9, tTable = a4 ? 10 : 8.5;
    // The order list writes its period one point under the header lines, its count and page number
    // one under the title and the table.
    const double tPeriode = commandes ? tEntete - 1 : (a4 ? 12 : 9);
    // With the present base sizes both branches agree: 13 - 1 = 12 and 10 - 1 = 9 for the period,
    // 11 - 1 = 10 and 9 - 1 = 8 here, 10 - 1 = 9 and 8.5 - 1 = 7.5 for the page number. A change
    // of base size therefore moves the order list alone.
    const double tCompte = commandes ? tTitre - 1 : (a4 ? 10 : 8);
    const double tTotal = tTitre;
    const double tPage = commandes ? tTable - 1 : (a4 ? 9 : 7.5);

    pdf::Document doc(format.enOrientation(pdf::Orientation::Portrait).avecMarges(24), pdf::Theme{regulier, gras});
    doc.definirTitre(commandes ? QStringLiteral("Journal de Commande client")
                               : QStringLiteral("Journal d'encaissement"));
    doc.definirPied(pdf::piedPagination(pdf::Style{.taille = tPage}.aligne(Alignement::Droite),
                                        QStringLiteral("Page %1/%2"), 0, 0.5, 4));

    const pdf::Style centre{.alignement = Alignement::Centre};
    doc.ajouter(pdf::texte(b.nom.toUpper(), centre.deTaille(tNom).enGras()));
    const pdf::Style sEntete = centre.deTaille(tEntete);
    if (!b.enteteFacture.isEmpty()) doc.ajouter({pdf::espace(3), pdf::texte(b.enteteFacture, sEntete)});
    // The town is written only behind an address, so it cannot appear alone after a dash.
    if (!b.adresse.isEmpty())
        doc.ajouter({pdf::espace(2),
                     pdf::texte(b.ville.isEmpty() ? b.adresse : b.adresse + QStringLiteral(" - ") + b.ville, sEntete)});
    // Gathered in a list first, so that a single number is printed without the separator.
    QStringList tels;
    if (!b.telephone.isEmpty()) tels << b.telephone;
    if (!b.mobile1.isEmpty()) tels << b.mobile1;
    if (!tels.isEmpty()) doc.ajouter({pdf::espace(2), pdf::texte(tels.join(QStringLiteral(" - ")), sEntete)});
    doc.ajouter({pdf::espace(6), pdf::filet(1.5), pdf::espace(8)});

    // The period keeps its natural width and the title takes what is left; both rest on the bottom
    // edge because their sizes differ (11 and 12 on A4).
    doc.ajouter(pdf::ligne({{pdf::texte(titre(l), pdf::Style{.taille = tTitre, .gras = true}), pdf::Largeur::part()},
                            {pdf::texte(periode(l), pdf::Style{.taille = tPeriode, .alignement = Alignement::Droite}),
                             pdf::Largeur::naturelle()}},
                           {.espacement = 8, .vertical = pdf::AlignementVertical::Bas}));
    doc.ajouter(pdf::espace(8));

    const pdf::Style corps{.taille = tTable};
    const pdf::Style g = corps.enGras();
    // Columns, headings and row cells are built in three places and must keep the same order:
    // number, date, client, then waiter, amount, status for orders, or amount, mode, status for
    // cashings. Six of each in both cases; a column added in one place is needed in the other two.
    QList<pdf::ColonneTableau> colonnes{{0, a4 ? 50.0 : 40.0, Alignement::Centre},
                                        {0, a4 ? 62.0 : 54.0, Alignement::Gauche, true},
                                        {3, 0, Alignement::Gauche}};
    QList<pdf::Cellule> entete{_cellListe(QStringLiteral("N°"), g, Alignement::Centre),
                               _cellListe(QStringLiteral("Date"), g, Alignement::Gauche),
                               _cellListe(QStringLiteral("Client"), g, Alignement::Gauche)};
    if (commandes) {
        colonnes << pdf::ColonneTableau{2, 0, Alignement::Gauche}
                 << pdf::ColonneTableau{0, a4 ? 54.0 : 42.0, Alignement::Droite, true}
                 << pdf::ColonneTableau{0, a4 ? 46.0 : 36.0, Alignement::Centre, true};
        entete << _cellListe(QStringLiteral("Serveur"), g, Alignement::Gauche)
               << _cellListe(QStringLiteral("Montant"), g, Alignement::Droite)
               << _cellListe(QStringLiteral("Statut"), g, Alignement::Centre);
    } else {
        colonnes << pdf::ColonneTableau{0, a4 ? 58.0 : 46.0, Alignement::Droite, true}
                 << pdf::ColonneTableau{0, a4 ? 54.0 : 42.0, Alignement::Centre, true}
                 << pdf::ColonneTableau{0, a4 ? 46.0 : 36.0, Alignement::Centre, true};
        entete << _cellListe(QStringLiteral("Montant"), g, Alignement::Droite)
               << _cellListe(QStringLiteral("Mode"), g, Alignement::Centre)
               << _cellListe(QStringLiteral("Statut"), g, Alignement::Centre);
    }
    auto tableau = std::make_shared<pdf::Tableau>(colonnes, pdf::StyleTableau{.corps = corps,
                                                                              .entete = g,
                                                                              .fondEntete = QColor(208, 216, 228),
                                                                              .trait = 0.5,
                                                                              .marge = QMarginsF(4, 3, 4, 3),
                                                                              .repeterEntete = false});
    tableau->entete(entete);
    const Journal j = l.journal;
    for (const LigneHistorique& h : l.lignes) {
        QList<pdf::Cellule> c{_cellListe(QString::number(h.id), corps, Alignement::Centre),
                              _cellListe(Formatters::date(h.createdAt.date()), corps, Alignement::Gauche),
                              _cellListe(h.clientNom, corps, Alignement::Gauche)};
        // The dash fills the cell of an order without a waiter, so that its amount stays under the
        // right heading.
        if (commandes) c << _cellListe(h.serveurNom.value_or(QStringLiteral("—")), corps, Alignement::Gauche);
        c << _cellListe(Formatters::nombre(h.montantTotal), g, Alignement::Droite);
        if (!commandes) c << _cellListe(libelleMode(h.modePaiement), corps, Alignement::Centre);
        c << _cellListe(libelleStatut(j, h), corps, Alignement::Centre);
        tableau->ligne(c);
    }
    doc.ajouter(pdf::Bloc(tableau));
    doc.ajouter(pdf::espace(8));
    // The count is taken from the rows received, while the total below is the sum the caller
    // passed in; nothing here checks one against the other.
    const QString compte = QString::number(l.lignes.size()) +
                           (commandes ? QStringLiteral(" commande(s)") : QStringLiteral(" encaissement(s)"));
    doc.ajouter(pdf::ligne({{pdf::texte(compte, pdf::Style{.taille = tCompte}), pdf::Largeur::part()},
                            {pdf::texte(QStringLiteral("Total période : ") + Formatters::nombreFcfa(l.total),
                                        pdf::Style{.taille = tTotal, .gras = true, .alignement = Alignement::Droite}),
                             pdf::Largeur::naturelle()}},
                           {.espacement = 8, .vertical = pdf::AlignementVertical::Bas}));
    return doc.generer();
}

}  // namespace journalpdf
