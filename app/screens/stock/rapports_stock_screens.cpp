/*
 * Puts the stock movements, product flows and inventory corrections on screen, each as a tab with
 * filters, a table, an export to PDF and a print command. A tab keeps its filters and rows in a
 * state object: a date, type or option choice changes the state and goes through _charger, which
 * reads on a worker, and afficher then redraws the widgets from that state alone. The models turn
 * the rows into text, alignment, tint and weight, while the tabs merge the category cells in the
 * view. For export and print, document() copies the state into a function that builds the PDF away
 * from the widgets. The order in which a tab adds pages to its stack matters, because afficher
 * picks the page by number.
 */
#include "screens/stock/rapports_stock_screens.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/utils/police_pdf.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/dialogues_systeme.h"
#include "core/widgets/icones.h"
#include "platform/dates_stockage.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/impression_liste_boutique.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/dialogues_stock.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/rangee_fluide.h"
#include "screens/stock/operations_stock_widgets.h"
#include "screens/stock/stock_delegues.h"
#include "services/parametres/parametres_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

using operationsstock::etiquette;
using operationsstock::Teinte;
namespace rs = rapportsstock;

namespace {

const QDate kPremierJour(2020, 1, 1);

// A click toggles the button by itself before any handler runs. The tabs therefore set the checked
// state again from their own state in afficher, which has the last word.
QPushButton* puceChoix(QWidget* parent, const QString& texte) {
    auto* b = new QPushButton(texte, parent);
    b->setCheckable(true);
    b->setProperty("role", "puceRapport");
    return b;
}

QLabel* message(const QString& texte, QWidget* parent, const QString& nom) {
    auto* l = etiquette(texte, parent, 15);
    l->setObjectName(nom);
    l->setAlignment(Qt::AlignCenter);
    apparence::ton(l, apparence::Ton::secondaire);
    return l;
}

// Prints or previews a report through the listing flow: its choice dialog, the shop's settings read
// once, then the document built on a worker (in the preview while it says "Génération du PDF...",
// or for the invoice printer, a failure shown in the red bar).
void imprimerRapport(QWidget* tab, DatabaseService* db, const QString& titre, const QString& nomObjet,
                     const QString& prefixe, const QDate& du, const QDate& au, QSize apercu,
                     std::function<QByteArray(const impressionliste::ContexteListe&)> construire) {
    impressionliste::DemandeListe d;
    d.nomObjet = nomObjet;
    d.titre = titre;
    d.texte = QStringLiteral("Choisissez une action :");
    d.prefixe = prefixe;
    d.du = du;
    d.au = au;
    // The preview title drops the first word of the dialog title: "Imprimer les mouvements" gives
    // "les mouvements". A title without a space is kept whole, since indexOf gives -1 and mid then
    // starts at 0.
    d.titreApercu = titre.mid(titre.indexOf(QLatin1Char(' ')) + 1);
    d.tailleApercu = apercu;
    d.retraitApercu = 24;
    impressionliste::imprimerListe(tab, db, d, std::move(construire));
}

// The models hand out a tint as a plain int inside the QVariant, so whatever reads kRoleTeinte has
// to convert it back to Teinte.
QVariant teinte(Teinte t) { return int(t); }

// A report screen that holds its tab from the start: the title bar over the tab.
void poserEcran(QWidget* ecran, const QString& nom, icones::Glyphe g, const QString& titre, QWidget* onglet) {
    ecran->setObjectName(nom);
    auto* v = new QVBoxLayout(ecran);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitre(ecran, g, titre).barre);
    // The tab takes all the height left by the title bar. It is created by the caller with the
    // screen as its parent, so the screen owns it.
    v->addWidget(onglet, 1);
}

}  // namespace

// Works in four steps that alternate between worker and screen: read the shop's settings, ask for
// the file, build the document, write it. Nothing is returned to the caller; the outcome is shown
// in a message bar on the tab. With attente a waiting window stays up while the document is built.
void exporterRapport(QWidget* tab, const ContexteRapport& c, const QString& prefixe, bool attente,
                     ConstructeurRapport construire) {
    // The pointers are copied out of the context because the steps below run after this function
    // has returned, when the reference c may no longer be valid. The database service itself has
    // to outlive the settings read.
    DatabaseService* db = c.db;
    DialoguesSysteme* dialogues = c.dialogues;
    // The time is taken at the request, so the suggested file name does not depend on how long the
    // settings read lasts.
    const QDateTime maintenant = c.horloge->maintenant();
    QPointer<QWidget> g(tab);
    tache::lancer(
        tab, [db] { return db ? ParametresLecture(*db).getConfig() : ConfigCave{}; },
        [g, dialogues, maintenant, prefixe, attente, construire](tache::Issue<ConfigCave> config) {
            // The tab can be destroyed while the worker runs, for instance when the movements
            // screen is refreshed and replaces its tab. The QPointer then reads as null and the
            // export stops without a word.
            if (!g || !dialogues) return;
            QString chemin =
                dialogues->fichierAEnregistrer(g, QStringLiteral("Enregistrer le PDF"),
                                               nomFichierRapport(prefixe, maintenant), QStringLiteral("PDF (*.pdf)"));
            // An empty path means that no file was chosen and ends the export without a message.
            // The tab is tested again because it may have gone while the file dialog was open.
            if (chemin.isEmpty() || !g) return;
            // The suffix is compared without regard to case: "mai.PDF" is kept as it is, while
            // "mai" becomes "mai.pdf".
            if (!chemin.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) chemin += QStringLiteral(".pdf");
            QPointer<DialogueSuperpose> fenetre =
                attente ? stockdialogues::dialogueAttente(g, QStringLiteral("Génération du PDF...")) : nullptr;
            // A failed settings read does not stop the export: the document is then built with a
            // default ConfigCave.
            const ConfigCave cfg = config.ok() ? *config : ConfigCave{};
            // The fonts are loaded inside the work as well, so neither their loading nor the
            // drawing holds up the screen. The function captures copies only and touches no
            // widget.
            tache::lancer(
                g, [cfg, construire] { return construire(cfg, loadPdfFont(), loadPdfFont({.bold = true})); },
                [g, fenetre, chemin](tache::Issue<QByteArray> octets) {
                    // The waiting window is closed before any test, so each outcome below, success
                    // or failure, finds it gone. The QPointer covers both the export without a
                    // window and a window already destroyed.
                    if (fenetre) fenetre->fermer(0);
                    if (!g) return;
                    // An empty document counts as a failure too. Only a task that failed has a
                    // cause to add after the colon.
                    if (!octets.ok() || octets->isEmpty()) {
                        BarreMessage::erreur(
                            g, QStringLiteral("Impossible de générer le PDF : ") +
                                   (octets.ok() ? QString()
                                                : tache::texteEchec(
                                                      octets, QStringLiteral("les données n'ont pas pu être lues."))));
                        return;
                    }
                    // QSaveFile writes to a temporary file and puts it in place of the target only
                    // on commit, so a failed export leaves an existing file of that name
                    // untouched. Comparing the written count with the size catches a short write,
                    // and the tests stop at the first step that fails, whose error is the one
                    // shown.
                    QSaveFile f(chemin);
                    if (!f.open(QIODevice::WriteOnly) || f.write(*octets) != octets->size() || !f.commit()) {
                        BarreMessage::erreur(
                            g, QStringLiteral("Impossible d'enregistrer « %1 » : %2").arg(chemin, f.errorString()));
                        return;
                    }
                    BarreMessage::succes(g, QStringLiteral("PDF enregistré : ") + chemin);
                });
        });
}

// --- Models

int MouvementsStockModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : kNbColonnes; }

// Each role is answered in turn and returns at once, so what follows the DisplayRole test deals
// with text only. A row outside the list gives an empty value.
QVariant MouvementsStockModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= lignes().size()) return {};
    const StockMouvement& m = lignes().at(index.row());
    const Colonne c = Colonne(index.column());
    const bool entree = m.type == QLatin1String("entree");
    // Withdrawals and inventories share the blue tint and are told apart by their icon. A type
    // outside the four known ones is not an error: it gets the grey tint here and the curseurs
    // icon below.
    const Teinte t = entree                                  ? Teinte::positif
                     : m.type == QLatin1String("sortie")     ? Teinte::bleu
                     : m.type == QLatin1String("defectueux") ? Teinte::nul
                     : m.type == QLatin1String("inventaire") ? Teinte::bleu
                                                             : Teinte::gris;
    if (role == Qt::TextAlignmentRole)
        return c == Colonne::quantite || c == Colonne::date ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == operationsstock::kRoleTeinte && (c == Colonne::type || c == Colonne::quantite)) return teinte(t);
    if (role == operationsstock::kRoleGras) return c == Colonne::quantite || c == Colonne::produit;
    if (role == Qt::DecorationRole && c == Colonne::type) {
        const icones::Glyphe g = entree                                  ? icones::ajouterCercle
                                 : m.type == QLatin1String("sortie")     ? icones::moinsCercle
                                 : m.type == QLatin1String("defectueux") ? icones::avertissement
                                 : m.type == QLatin1String("inventaire") ? icones::inventaire
                                                                         : icones::curseurs;
        // The colour is given as a function that asks for the current theme, not as a fixed value,
        // so it is the theme in force when the function is called that counts.
        return icones::icone(g, [] { return AppTheme::courant().texte; });
    }
    if (role != Qt::DisplayRole) return {};
    switch (c) {
        case Colonne::type:
            return m.typeLabel();
        case Colonne::produit:
            return m.produitNom;
        // Only the parts that are filled in are joined, so the separator appears only between two
        // texts: a reason without a reference is shown alone, and with neither the cell is empty.
        case Colonne::detail: {
            QStringList p;
            if (!m.motif.isEmpty()) p << m.motif;
            if (!m.reference.isEmpty()) p << m.reference;
            return p.join(QStringLiteral(" · "));
        }
        case Colonne::stock:
            // A movement whose two stock levels are both zero or less shows no stock at all. One
            // level above zero is enough to show the pair: from 0 to 12 gives "0 → 12" and the
            // unit.
            if (m.stockAvant <= Quantite() && m.stockApres <= Quantite()) return QString();
            return rs::nfQ(m.stockAvant) + QStringLiteral(" → ") + rs::nfQ(m.stockApres) + u' ' + m.produitUnite;
        case Colonne::quantite:
            // The sign comes from the movement and not from the number, which is formatted on its
            // own.
            return m.signe() + rs::nfQ(m.quantite) + u' ' + m.produitUnite;
        case Colonne::date:
            return m.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        case Colonne::par:
            return m.userNom.trimmed();
    }
    return {};
}

QVariant MouvementsStockModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The titles are picked by column number, so their order has to follow the Colonne values that
    // data() uses for the same numbers. The range test protects the array.
    static const char* const noms[] = {"Type", "Produit", "Motif · Référence", "Stock", "Quantité", "Date", "Par"};
    return section >= 0 && section < kNbColonnes ? QString::fromUtf8(noms[section]) : QVariant();
}

// The options decide which columns exist, so a column's position is not its Colonne value: data()
// and headerData() both go through colonnes_ to find it. With sales alone there are six columns:
// category, product, price, quantity, amount and category total.
void FluxProduitsModel::definir(QList<ProduitSortiCategorie> categories, bool ventes, bool defectueux, bool entrees) {
    QList<Colonne> colonnes{Colonne::categorie, Colonne::produit};
    if (entrees)
        colonnes << Colonne::prixAchat << Colonne::qteEntree << Colonne::montantEntree << Colonne::entreeCategorie;
    if (ventes)
        colonnes << Colonne::prixVente << Colonne::qteVendue << Colonne::montantVendu << Colonne::venduCategorie;
    // Defective goods get no price column: their value is worked out in data() from the product's
    // standard price.
    if (defectueux) colonnes << Colonne::qteDefect << Colonne::montantDefect << Colonne::defectCategorie;
    // The rows point into the categories: moved in with them, the products stay where they are.
    QList<RangFlux> rangs = rangsFlux(categories);
    // The categories and columns are replaced inside the callback, not before the call, because
    // the rows still held by the model point into the old categories_ and would be left dangling
    // if it were overwritten first.
    remplacer(std::move(rangs), std::nullopt, [&] {
        categories_ = std::move(categories);
        colonnes_ = std::move(colonnes);
    });
}
int FluxProduitsModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : int(colonnes_.size()); }

QVariant FluxProduitsModel::data(const QModelIndex& index, int role) const {
    const RangFlux* rang = ligne(index);
    if (!rang || index.column() >= colonnes_.size()) return {};
    const RangFlux& r = *rang;
    const ProduitSortiCategorie& cat = categories_.at(r.categorie);
    const Colonne c = colonnes_.at(index.column());
    // The three category totals, like the category name, are the same for each row of a category.
    // They return their text on each of these rows, and the merged cell set up by the tab's
    // afficher leaves only the first one visible.
    const bool total = c == Colonne::entreeCategorie || c == Colonne::venduCategorie || c == Colonne::defectCategorie;
    if (role == Qt::TextAlignmentRole) {
        if (c == Colonne::produit) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        if (c == Colonne::categorie || total || c == Colonne::qteEntree || c == Colonne::qteVendue ||
            c == Colonne::qteDefect)
            return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == operationsstock::kRoleGras) return c == Colonne::categorie || c == Colonne::produit || total;
    if (role == operationsstock::kRoleTeinte && total) return teinte(Teinte::bleu);
    if (role != Qt::DisplayRole) return {};
    // Picks one figure of a price line: quoi 0 is the price, 1 the quantity, 2 the amount. A
    // missing line and a figure that is not above zero both give "-", so a product sold but not
    // received shows dashes in its entry columns.
    auto fig = [](const std::optional<ProduitSortiLignePrix>& l, int quoi) -> QString {
        if (!l) return QStringLiteral("-");
        if (quoi == 0) return l->prix > Montant() ? texteMontant(l->prix, StyleMontant::document) : QStringLiteral("-");
        if (quoi == 1) return l->qte > Quantite() ? rs::nfQ(l->qte) : QStringLiteral("-");
        return l->montant > Montant() ? texteMontant(l->montant, StyleMontant::document) : QStringLiteral("-");
    };
    const ProduitSortiProduit& p = *r.produit;
    // The defective value is not read from the data but computed: 3 defective units at a standard
    // price of 500 give 1500.
    const Montant valeurDefect = p.prixStandard * p.qteDefectueux;
    switch (c) {
        case Colonne::categorie:
            return cat.categorie;
        case Colonne::produit:
            return p.nom;
        case Colonne::prixAchat:
            return fig(r.reception, 0);
        case Colonne::qteEntree:
            return fig(r.reception, 1);
        case Colonne::montantEntree:
            return fig(r.reception, 2);
        case Colonne::entreeCategorie:
            return texteMontant(cat.totalReceptions, StyleMontant::document);
        case Colonne::prixVente:
            return fig(r.vente, 0);
        case Colonne::qteVendue:
            return fig(r.vente, 1);
        case Colonne::montantVendu:
            return fig(r.vente, 2);
        case Colonne::venduCategorie:
            return texteMontant(cat.totalVentes, StyleMontant::document);
        case Colonne::qteDefect:
            // The defective quantity belongs to the product and not to one of its price lines, so
            // it is written only on the row marked premiere; repeated on the others it would read
            // as several withdrawals. Here a zero leaves the cell blank, where the price columns
            // put a dash.
            return r.premiere && p.qteDefectueux > Quantite() ? rs::nfQ(p.qteDefectueux) : QString();
        case Colonne::montantDefect:
            return r.premiere && valeurDefect > Montant() ? texteMontant(valeurDefect, StyleMontant::document)
                                                          : QString();
        case Colonne::defectCategorie:
            return texteMontant(cat.valeurDefectueux, StyleMontant::document);
    }
    return {};
}

QVariant FluxProduitsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= colonnes_.size()) return {};
    // Broken by hand: a header cell does not wrap its title.
    static const char* const noms[] = {"Catégorie",
                                       "Produit",
                                       "Prix\nAchat",
                                       "Qté\nEntrée",
                                       "Montant\nEntrée",
                                       "Montant\nEntrée/\nCatégorie",
                                       "Prix\nVente",
                                       "Qté\nVendue",
                                       "Montant\nVendu",
                                       "Montant\nVendu/\nCatégorie",
                                       "Qté\nDefect.",
                                       "Montant\nDefect.",
                                       "Montant\nDefect/\nCatégorie"};
    // The array is indexed by the Colonne value found at this position, not by the position
    // itself. It therefore needs a title for each Colonne value, in the order of the enumeration,
    // even for columns that are not displayed now.
    return QString::fromUtf8(noms[int(colonnes_.at(section))]);
}

// Gives one row per product, identified by its category and product numbers. Two categories of 2
// and 3 products give (0,0), (0,1), (1,0), (1,1), (1,2). Numbers stay valid when the list is
// copied, which pointers into the caller's list would not. A category without products gets no
// row.
void CorrectionsModel::definir(const QList<CorrectionCategorie>& categories) {
    QList<RangCorrection> rangs;
    for (int c = 0; c < categories.size(); ++c)
        for (int p = 0; p < categories.at(c).produits.size(); ++p) rangs.push_back({c, p});
    remplacer(std::move(rangs), std::nullopt, [&] { categories_ = categories; });
}

// Gives the first row and the row count of each category, for the tab to merge cells. A row whose
// product number is 0 opens a block, so categories of 2 and 3 products give (0, 2) and (2, 3).
// This relies on the row order set by definir.
QList<std::pair<int, int>> CorrectionsModel::blocs() const {
    QList<std::pair<int, int>> b;
    for (int i = 0; i < lignes().size(); ++i)
        if (ligne(i).produit == 0) b.push_back({i, int(categories_.at(ligne(i).categorie).produits.size())});
    return b;
}

int CorrectionsModel::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : kNbColonnes; }

// The row holds only two numbers, and the figures are looked up in categories_ at each call. The
// amounts and quantities come from the product, the category name and the net total from its
// category.
QVariant CorrectionsModel::data(const QModelIndex& index, int role) const {
    const RangCorrection* r = ligne(index);
    if (!r) return {};
    const CorrectionCategorie& cat = categories_.at(r->categorie);
    const CorrectionProduit& p = cat.produits.at(r->produit);
    const Colonne c = Colonne(index.column());
    if (role == Qt::TextAlignmentRole)
        return c == Colonne::produit ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
               : c == Colonne::montantManquant || c == Colonne::montantExcedent
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignCenter);
    if (role == operationsstock::kRoleGras)
        return c == Colonne::categorie || c == Colonne::produit || c == Colonne::total;
    if (role == operationsstock::kRoleTeinte) {
        // Shortage and surplus are tinted only when there is an amount to show, so a cell holding
        // "-" keeps its normal colour.
        if (c == Colonne::montantManquant && p.valeurManquant > Montant()) return teinte(Teinte::negatif);
        if (c == Colonne::montantExcedent && p.valeurExcedent > Montant()) return teinte(Teinte::positif);
        // The net total always has a tint: negative below zero, positive above it, blue when
        // shortages and surpluses cancel out.
        if (c == Colonne::total)
            return teinte(cat.valeurNette.estNegatif()  ? Teinte::negatif
                          : cat.valeurNette > Montant() ? Teinte::positif
                                                        : Teinte::bleu);
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    switch (c) {
        case Colonne::categorie:
            return cat.categorie;
        case Colonne::produit:
            return p.nom;
        case Colonne::qteManquant:
            return p.qteManquant > Quantite() ? rs::nfQ(p.qteManquant) : QStringLiteral("-");
        case Colonne::montantManquant:
            return p.valeurManquant > Montant() ? texteMontant(p.valeurManquant, StyleMontant::document)
                                                : QStringLiteral("-");
        case Colonne::qteExcedent:
            return p.qteExcedent > Quantite() ? rs::nfQ(p.qteExcedent) : QStringLiteral("-");
        case Colonne::montantExcedent:
            return p.valeurExcedent > Montant() ? texteMontant(p.valeurExcedent, StyleMontant::document)
                                                : QStringLiteral("-");
        case Colonne::total:
            // The sign is written even for a surplus or a zero, so a balanced category reads "+0"
            // and not a dash like the product cells.
            return rs::netSigne(cat.valeurNette);
    }
    return {};
}

QVariant CorrectionsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const noms[] = {"Catégorie",     "Produit",           "Qté Manq.",       "Montant\nmanquant",
                                       "Qté\nexcédent", "Montant\nexcédent", "Total\ncatégorie"};
    return section >= 0 && section < kNbColonnes ? QString::fromUtf8(noms[section]) : QVariant();
}

namespace {

QTableView* tableRapport(QWidget* parent, const QString& nom, int hauteur) {
    QTableView* t = operationsstock::tableOperations(parent, nom, hauteur);
    // A view does not take ownership of its delegate, so the table is made its parent and deletes
    // it in the end.
    t->setItemDelegate(new TeinteDelegate(t));
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The header has to hold titles broken over several lines. A table with rows of 48 gets 62 and
    // the others 44; the corrections table has rows of 34 and raises its header again by itself
    // after this call.
    t->horizontalHeader()->setMinimumHeight(hauteur == 48 ? 62 : 44);
    t->setWordWrap(true);
    return t;
}

}  // namespace

// --- The tabs' frame

OngletRapport::OngletRapport(const QString& nom, StockService service, ContexteRapport contexte, QWidget* parent)
    : QWidget(parent), service_(std::move(service)), contexte_(contexte) {
    // Only the outer frame is made here. A concrete tab then adds its own bar, calls
    // construireDates, construireBoutons and construirePile, and ends with demarrer; the date bar,
    // the buttons and the stack do not exist before these calls.
    setObjectName(nom);
    colonne_ = new QVBoxLayout(this);
    colonne_->setContentsMargins(16, 10, 16, 10);
    colonne_->setSpacing(8);
}

// The date bar starts without dates, and afficherPeriode fills it from the tab's state. Both
// fields lead to choisirDate, with true for the start and false for the end. It has to be called
// before the bar is arranged or displayed.
void OngletRapport::construireDates(QWidget* barre, bool facultative) {
    periode_ = new BarrePeriode(
        std::nullopt, std::nullopt, barre,
        {.facultative = facultative, .nomDu = QStringLiteral("dateDu"), .nomAu = QStringLiteral("dateAu")});
    connect(periode_->champDu(), &ChampDate::choisie, this, [this](const QDate& j) { choisirDate(true, j); });
    connect(periode_->champAu(), &ChampDate::choisie, this, [this](const QDate& j) { choisirDate(false, j); });
}

// Only the date widgets are written here, never the state. The same last selectable day applies to
// both fields, while each has its own opening day.
void OngletRapport::afficherPeriode(std::optional<QDate> du, std::optional<QDate> au, const QDate& dernier,
                                    const QDate& ouvertureDu, const QDate& ouvertureAu) {
    periode_->definirPeriode(du, au);
    periode_->champDu()->definirDernierJour(dernier, ouvertureDu);
    periode_->champAu()->definirDernierJour(dernier, ouvertureAu);
}

void OngletRapport::construireBoutons(QWidget* barre) {
    exporter_ = miseenpage::bouton(
        QStringLiteral("Exporter"),
        {.nom = QStringLiteral("exporter"), .variante = "contour", .glyphe = icones::fichierPdf}, barre);
    imprimer_ = miseenpage::bouton(
        QStringLiteral("Imprimer"),
        {.nom = QStringLiteral("imprimer"), .variante = "rempli", .glyphe = icones::imprimante}, barre);
    // The handlers are called through lambdas, so the concrete tab's own _exporterPdf and
    // _imprimerListe are found at the click, when the tab is fully built.
    connect(exporter_, &QPushButton::clicked, this, [this] { _exporterPdf(); });
    connect(imprimer_, &QPushButton::clicked, this, [this] { _imprimerListe(); });
}

// The separator and the failure notice go into the column here, but the stack does not: the caller
// fills it and adds it with its stretch, so that it comes below them and takes the remaining
// height.
QStackedWidget* OngletRapport::construirePile() {
    auto* filet = new QFrame(this);
    filet->setFrameShape(QFrame::HLine);
    colonne_->addWidget(filet);
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("ce rapport"), [this] { _charger(); });
    colonne_->addWidget(echec_, 0, Qt::AlignTop);
    pile_ = new QStackedWidget(this);
    return pile_;
}

void OngletRapport::demarrer() {
    // The first read waits for the event loop, so the tab can appear before it starts; the timer
    // is dropped if the tab is destroyed first. demarrer is called at the end of each concrete
    // constructor and not from the base one, where the virtual calls would not reach the concrete
    // class and its widgets would not exist.
    QTimer::singleShot(0, this, [this] { _charger(); });
    afficher();
}

void OngletRapport::lectureFaite(bool lu) {
    // Once one read has succeeded lu_ stays true, whatever comes later. After a success followed
    // by a failure, masque is thus told false, whereas a tab whose first read fails passes true.
    // The stack is shown or hidden on its answer.
    lu_ = lu_ || lu;
    pile_->setVisible(!echec_->masque(!lu_));
    // Counts the finished reads, failed ones included, and is raised before the redraw.
    ++chargements_;
    afficher();
}

void OngletRapport::imprimerDocument(const QString& titre, const QString& nomObjet, const QString& prefixe,
                                     const QDate& du, const QDate& au, QSize apercu, ConstructeurRapport construire) {
    imprimerRapport(this, contexte_.db, titre, nomObjet, prefixe, du, au, apercu,
                    [construire = std::move(construire)](const impressionliste::ContexteListe& c) {
                        // Only the form of the call changes here: the print flow hands over one
                        // context, while the document functions take the settings and the two
                        // fonts separately. The same function can thus serve both export and
                        // print.
                        return construire(c.config, c.regulier, c.gras);
                    });
}

void OngletRapport::exporterDocument(const QString& prefixe, bool attente, ConstructeurRapport construire) {
    exporterRapport(this, contexte_, prefixe, attente, std::move(construire));
}

// --- Movements

MouvementsTab::MouvementsTab(StockService service, QList<StockProduit> produits, ContexteRapport contexte,
                             QWidget* parent)
    : OngletRapport(QStringLiteral("MouvementsTab"), std::move(service), contexte, parent),
      produits_(std::move(produits)) {
    QVBoxLayout* v = colonne_;
    auto* barre = new QWidget(this);
    barre_ = new QGridLayout(barre);
    barre_->setContentsMargins(0, 0, 0, 0);
    barre_->setSpacing(8);
    // The dates are optional here: a movement list can be read without a start, without an end, or
    // without either.
    construireDates(barre, true);
    produit_ = new QComboBox(barre);
    produit_->setObjectName(QStringLiteral("filtreProduit"));
    // This first entry carries no data, so its itemData is an invalid QVariant, which the handler
    // below turns into "no product filter".
    produit_->addItem(QStringLiteral("Tous les produits"));
    for (const StockProduit& p : produits_) produit_->addItem(p.nom, p.id);
    // activated is sent only for a choice made by the user. When afficher sets the current entry
    // it therefore does not start another read.
    connect(produit_, &QComboBox::activated, this, [this](int i) {
        const QVariant id = produit_->itemData(i);
        choisirProduit(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    reset_ = new QToolButton(barre);
    reset_->setObjectName(QStringLiteral("resetFiltres"));
    reset_->setToolTip(QStringLiteral("Réinitialiser les filtres"));
    reset_->setIcon(icones::icone(icones::fermer, stockdelegues::kRouge));
    connect(reset_, &QToolButton::clicked, this, &MouvementsTab::_resetFiltres);
    construireBoutons(barre);
    v->addWidget(barre);

    auto* puces = new QHBoxLayout();
    puces->setSpacing(6);
    // The buttons are kept in types_ in the order of MouvementsEtat::types(), and afficher relies
    // on this to match button and type by number.
    for (const TypeMouvementChip& t : MouvementsEtat::types()) {
        QPushButton* b = puceChoix(this, t.label);
        b->setObjectName(QStringLiteral("type") + t.label);
        connect(b, &QPushButton::clicked, this, [this, type = t.type] { choisirType(type); });
        types_ << b;
        puces->addWidget(b);
    }
    puces->addStretch(1);
    v->addLayout(puces);

    construirePile();
    // The pages are numbered in the order they are added: 0 for the read in progress, 1 for the
    // empty list, 2 for the table. afficher uses these numbers.
    pile_->addWidget(new Indicateur(36, {}, pile_));
    pile_->addWidget(message(QStringLiteral("Aucun mouvement"), pile_, QStringLiteral("aucunMouvement")));
    modele_ = new MouvementsStockModel(this);
    liste_ = tableRapport(pile_, QStringLiteral("listeMouvements"), 44);
    liste_->setModel(modele_);
    liste_->horizontalHeader()->setSectionResizeMode(int(MouvementsStockModel::Colonne::detail), QHeaderView::Stretch);
    // One width per column in the order of Colonne. The 0 stands for the detail column, which
    // takes the remaining room through its stretch mode and so gets no fixed width.
    const int largeurs[] = {130, 220, 0, 150, 110, 130, 130};
    for (int i = 0; i < MouvementsStockModel::kNbColonnes; ++i)
        if (largeurs[i] > 0) liste_->setColumnWidth(i, largeurs[i]);
    pile_->addWidget(liste_);
    v->addWidget(pile_, 1);

    pied_ = new QWidget(this);
    pied_->setObjectName(QStringLiteral("piedMouvements"));
    auto* ph = new QHBoxLayout(pied_);
    ph->setContentsMargins(0, 0, 0, 0);
    compte_ = etiquette(QString(), pied_, 13, 700);
    compte_->setObjectName(QStringLiteral("compteMouvements"));
    ph->addWidget(compte_);
    ph->addStretch(1);
    badges_ = new QHBoxLayout();
    badges_->setSpacing(6);
    ph->addLayout(badges_);
    v->addWidget(pied_);
    // The bar's widgets are not yet in its grid, so they are arranged here, before demarrer shows
    // the tab's first state.
    disposer();
    demarrer();
}

// Arranges the filter bar on one line from 700 pixels up and on three lines below that. Called on
// each resize, it does its work only when the threshold is crossed.
void MouvementsTab::disposer() {
    const bool large = width() == 0 || width() >= 700;
    // An empty grid lets the first call through whatever large_ holds; without this test the bar
    // could stay unarranged until the width crossed the threshold.
    if (large == large_ && barre_->count() > 0) return;
    large_ = large;
    // Taking a widget out of the grid neither deletes it nor changes its parent. On the first call
    // none of them is in the grid yet, which does no harm.
    for (QWidget* w : {static_cast<QWidget*>(periode_), static_cast<QWidget*>(produit_), static_cast<QWidget*>(reset_),
                       static_cast<QWidget*>(exporter_), static_cast<QWidget*>(imprimer_)})
        barre_->removeWidget(w);
    // Column stretches belong to the grid and outlive its widgets, so those of the previous
    // arrangement have to be cleared by hand.
    for (int c = 0; c < 6; ++c) barre_->setColumnStretch(c, 0);
    if (large) {
        // setFixedWidth in the narrow arrangement sets both the minimum and the maximum width.
        // Both have to be released here, or the product list would stay 200 wide and ignore the
        // stretch of its column.
        produit_->setMinimumWidth(0);
        produit_->setMaximumWidth(QWIDGETSIZE_MAX);
        barre_->addWidget(periode_, 0, 0);
        barre_->addWidget(produit_, 0, 1);
        barre_->addWidget(reset_, 0, 2);
        barre_->addWidget(exporter_, 0, 3);
        barre_->addWidget(imprimer_, 0, 4);
        barre_->setColumnStretch(1, 1);
    } else {
        produit_->setFixedWidth(200);
        barre_->addWidget(periode_, 0, 0, 1, 2, Qt::AlignLeft);
        barre_->addWidget(produit_, 1, 0, 1, 2, Qt::AlignLeft);
        barre_->addWidget(reset_, 1, 2);
        barre_->addWidget(exporter_, 2, 0);
        barre_->addWidget(imprimer_, 2, 1);
    }
}

void MouvementsTab::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

void MouvementsTab::_charger() {
    // The service and the filters are copied into the work, so a filter changed during the read
    // does not alter a request already under way. The function is mutable because it calls the
    // service on its own copy.
    StockService svc = service_;
    const auto type = etat_.type;
    const auto debut = etat_.debut, fin = etat_.fin;
    const auto produit = etat_.produitId;
    lire(
        etat_.chargement,
        [svc, type, debut, fin, produit]() mutable { return svc.lireMouvementsListe(type, debut, fin, produit); },
        [this](const QList<StockMouvement>& l) { etat_.mouvements = l; });
}

void MouvementsTab::choisirDate(bool debut, const QDate& jour) {
    (debut ? etat_.debut : etat_.fin) = jour;
    _charger();
}

void MouvementsTab::choisirProduit(std::optional<qint64> id) {
    etat_.produitId = id;
    _charger();
}

void MouvementsTab::choisirType(const std::optional<QString>& type) {
    etat_.basculerType(type);
    _charger();
}

void MouvementsTab::_resetFiltres() {
    etat_.resetFiltres();
    _charger();
}

void MouvementsTab::afficher() {
    const QDateTime m = contexte_.horloge->maintenant();
    // All three limits come from one reading of the clock. On 31 May the last selectable day is 1
    // June, the start field opens on 1 May and the end field on 31 May.
    afficherPeriode(etat_.debut, etat_.fin, m.date().addDays(1), m.addDays(-30).date(), m.date());
    apparence::proprieteStyle(periode_->champDu()->bouton(), "actif", etat_.debut.has_value());
    apparence::proprieteStyle(periode_->champAu()->bouton(), "actif", etat_.fin.has_value());
    int idx = 0;
    // findData gives -1 for a product that is not in the list, and max turns this into 0, the
    // entry for all products.
    if (etat_.produitId) idx = std::max(0, produit_->findData(*etat_.produitId));
    produit_->setCurrentIndex(idx);
    reset_->setVisible(etat_.resetVisible());
    const auto& types = MouvementsEtat::types();
    // This also undoes the toggle a button made by itself on the click, so the buttons match the
    // type kept in the state.
    for (int i = 0; i < types_.size(); ++i) types_.at(i)->setChecked(types.at(i).type == etat_.type);
    const bool vide = etat_.mouvements.isEmpty();
    exporter_->setEnabled(!vide && !etat_.chargement);
    imprimer_->setEnabled(!vide && !etat_.chargement);
    pile_->setCurrentIndex(etat_.chargement ? 0 : vide ? 1 : 2);
    // During a read the model keeps its former rows, hidden behind the progress page, and is
    // filled once with the new list.
    if (!etat_.chargement) modele_->definir(etat_.mouvements);
    pied_->setVisible(!etat_.chargement && !vide);
    compte_->setText(etat_.texteCompte());
    // takeAt only takes the item out of the layout, and the layout item does not own its label, so
    // both are deleted. Without the first deletion the old badges would stay on screen as children
    // of the footer.
    while (QLayoutItem* i = badges_->takeAt(0)) {
        delete i->widget();
        delete i;
    }
    const QStringList badges = etat_.badges();
    for (const QString& b : badges) {
        QLabel* l = etiquette(b, pied_, 12, 700);
        l->setProperty("role", "badgeRapport");
        l->setObjectName(QStringLiteral("badge"));
        badges_->addWidget(l);
    }
}

// The returned function holds copies of the state, the products and the time, so it can run on a
// worker while the user changes the filters: the document shows what was chosen at the request. It
// reads nothing from the tab.
ConstructeurRapport MouvementsTab::document() const {
    return [etat = etat_, produits = produits_, maintenant = contexte_.horloge->maintenant()](
               const ConfigCave& config, const pdf::PolicePtr& r, const pdf::PolicePtr& g) {
        return rs::genererMouvementsPdfBytes(etat.argumentsPdf(config, produits), maintenant, r, g);
    };
}

void MouvementsTab::_imprimerListe() {
    const QDate aujourdhui = contexte_.horloge->maintenant().date();
    // Missing dates are filled in for the print request only. With no start the end serves as
    // start, and with no end today is used: an end of 10 May alone gives 10 May to 10 May, a start
    // alone runs to today, and no date at all gives today twice.
    const QDate du = etat_.debut.value_or(etat_.fin.value_or(aujourdhui)), au = etat_.fin.value_or(aujourdhui);
    imprimerDocument(QStringLiteral("Imprimer les mouvements"), QStringLiteral("impressionMouvements"),
                     QStringLiteral("mouvements_stock_"), du, au, QSize(900, 650), document());
}

// The false means no waiting window is shown while this document is built, unlike the two other
// reports.
void MouvementsTab::_exporterPdf() { exporterDocument(QStringLiteral("mouvements_stock_"), false, document()); }

MouvementsScreen::MouvementsScreen(DatabaseService* db, const SessionShell* session, ContexteRapport contexte,
                                   QWidget* parent)
    : QWidget(parent), contexte_(contexte) {
    setObjectName(QStringLiteral("MouvementsScreen"));
    // The service exists only if there is a database, so each use of it has to come after the test
    // made in _charger.
    if (db) service_.emplace(*db, session);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    const BarreTitre t = barreTitre(this, icones::hautBas, QStringLiteral("Mouvements"));
    auto* actualiser = new QToolButton(t.barre);
    actualiser->setObjectName(QStringLiteral("actualiserMouvements"));
    actualiser->setToolTip(QStringLiteral("Actualiser"));
    actualiser->setIcon(icones::icone(icones::actualiser, [] { return AppTheme::courant().texte; }));
    connect(actualiser, &QToolButton::clicked, this, &MouvementsScreen::_charger);
    t.disposition->addWidget(actualiser);
    v->addWidget(t.barre);
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("les produits"), [this] { _charger(); });
    auto* bord = new QWidget(this);
    auto* b = new QVBoxLayout(bord);
    b->setContentsMargins(16, 10, 16, 0);
    b->addWidget(echec_);
    v->addWidget(bord);
    hote_ = new QVBoxLayout();
    v->addLayout(hote_, 1);
    v->addStretch();  // takes the room while a list never read gives way to the sentence
    indicateur_ = new Indicateur(36, {}, this);
    hote_->addWidget(indicateur_, 1, Qt::AlignCenter);
    QTimer::singleShot(0, this, [this] { _charger(); });
}

void MouvementsScreen::_charger() {
    chargement_ = true;
    // The refresh starts the tab over once the products are read: its filters return to none.
    indicateur_->setVisible(!tab_);
    // Without a service nothing is read, and the screen stays on its progress indicator.
    if (!service_) return;
    StockService svc = *service_;
    tache::lancer(
        this,
        [svc]() mutable {
            const auto d = svc.getData();
            return d ? d->produits : QList<StockProduit>{};
        },
        [this](tache::Issue<QList<StockProduit>> r) {
            chargement_ = false;
            indicateur_->hide();
            // A failed read keeps the report shown and says so above it; never read, the sentence
            // stands alone rather than a report over no product.
            if (!echec_->lu(r)) return;
            produits_ = *r;
            // The old tab is hidden at once, so the two are not seen together, but deleted only
            // when the event loop comes round again. Work it started earlier finds its QPointer
            // null after that.
            if (tab_) {
                tab_->hide();
                tab_->deleteLater();
            }
            tab_ = new MouvementsTab(*service_, produits_, contexte_, this);
            hote_->addWidget(tab_, 1);
        });
}

// --- Product flows

FluxProduitsTab::FluxProduitsTab(StockService service, ContexteRapport contexte, QWidget* parent)
    : OngletRapport(QStringLiteral("FluxProduitsTab"), std::move(service), contexte, parent),
      etat_(contexte.horloge->maintenant()) {
    QVBoxLayout* v = colonne_;
    auto* barre = new QWidget(this);
    barre->setObjectName(QStringLiteral("barreFlux"));
    auto* g = new QGridLayout(barre);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(8);
    // The period is mandatory here: etat_ starts with two dates taken from the clock, and a choice
    // can only replace one.
    construireDates(barre, false);
    const QStringList noms{QStringLiteral("Ventes"), QStringLiteral("Retraits défectueux"),
                           QStringLiteral("Entrées (commandes)")};
    // The position in this list is the option number: 0 sales, 1 defective, 2 entries.
    // choisirOption and the checks set in afficher use the same order.
    for (int i = 0; i < noms.size(); ++i) {
        QPushButton* b = puceChoix(barre, noms.at(i));
        b->setObjectName(QStringLiteral("option%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i](bool coche) { choisirOption(i, coche); });
        options_ << b;
    }
    categorie_ = new QComboBox(barre);
    categorie_->setObjectName(QStringLiteral("filtreCategorie"));
    categorie_->setMinimumWidth(170);
    connect(categorie_, &QComboBox::activated, this, [this](int i) {
        const QVariant n = categorie_->itemData(i);
        choisirCategorie(n.isValid() ? std::optional<QString>(n.toString()) : std::nullopt);
    });
    produit_ = new QComboBox(barre);
    produit_->setObjectName(QStringLiteral("filtreProduit"));
    produit_->setMinimumWidth(170);
    connect(produit_, &QComboBox::activated, this, [this](int i) {
        const QVariant id = produit_->itemData(i);
        choisirProduit(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt);
    });
    auto* colonnes = miseenpage::bouton(
        QStringLiteral("Col. Impr."),
        {.nom = QStringLiteral("colonnesImpression"), .variante = "contour", .glyphe = icones::colonnes}, barre);
    connect(colonnes, &QPushButton::clicked, this, &FluxProduitsTab::_ouvrirColonnesPdf);
    construireBoutons(barre);
    // Each row in two groups, the second under the first when the window cannot hold both.
    const auto groupe = [barre](std::initializer_list<QWidget*> pieces, bool etirer) {
        auto* w = new QWidget(barre);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        for (QWidget* p : pieces) h->addWidget(p);
        if (etirer) h->addStretch(1);
        return w;
    };
    auto* rang1 = new QWidget(barre);
    new DeuxRangs(rang1, groupe({periode_}, true), groupe({options_.at(0), options_.at(1), options_.at(2)}, false), 8,
                  {});
    auto* rang2 = new QWidget(barre);
    new DeuxRangs(rang2, groupe({categorie_, produit_}, true), groupe({colonnes, exporter_, imprimer_}, false), 8, {},
                  Qt::AlignRight);
    g->addWidget(rang1, 0, 0);
    g->addWidget(rang2, 1, 0);
    v->addWidget(barre);

    construirePile();
    // The order of these four pages has to follow FluxProduitsEtat::Contenu, since afficher turns
    // its value directly into the page number: the request to tick an option, the progress, the
    // empty period, then the table.
    pile_->addWidget(
        message(QStringLiteral("Cochez au moins une option ci-dessus"), pile_, QStringLiteral("cochezOption")));
    pile_->addWidget(new Indicateur(36, {}, pile_));
    pile_->addWidget(message(QStringLiteral("Aucun mouvement sur cette période"), pile_, QStringLiteral("aucunFlux")));
    modele_ = new FluxProduitsModel(this);
    table_ = tableRapport(pile_, QStringLiteral("tableFlux"), 48);
    table_->setObjectName(QStringLiteral("tableFlux"));
    table_->setModel(modele_);
    table_->setProperty("role", "tableRapport");
    pile_->addWidget(table_);
    v->addWidget(pile_, 1);
    demarrer();
}

void FluxProduitsTab::_charger() {
    // With no option ticked there is nothing to ask the database, so lire is bypassed. The steps
    // of a read are gone through by hand instead: the loading state, an empty result, then
    // lectureFaite, which redraws.
    if (etat_.aucuneOption()) {
        etat_.chargement = true;
        afficher();
        etat_.charge({});
        echec_->hide();  // nothing to read: nothing failed
        return lectureFaite(true);
    }
    StockService svc = service_;
    // Only the days go to the service; the times kept in the state's bounds are not part of the
    // request.
    const QDate debut = etat_.debut.date(), fin = etat_.fin.date();
    const bool d = etat_.defectueux, e = etat_.entrees, ve = etat_.ventes;
    lire(
        etat_.chargement, [svc, debut, fin, d, e, ve]() mutable { return svc.getProduitsSortis(debut, fin, d, e, ve); },
        [this](const QList<ProduitSortiCategorie>& l) { etat_.charge(l); });
}

void FluxProduitsTab::choisirDate(bool debut, const QDate& jour) {
    QDateTime& borne = debut ? etat_.debut : etat_.fin;
    // Only the day is replaced and the bound keeps its time: choosing 12 May for a bound of 31 May
    // at 18:30 gives 12 May at 18:30.
    borne = QDateTime(jour, borne.time());
    _charger();
}

void FluxProduitsTab::choisirOption(int option, bool coche) {
    (option == 0 ? etat_.ventes : option == 1 ? etat_.defectueux : etat_.entrees) = coche;
    _charger();
}

// The category and product filters narrow what has already been read, so they only redraw, whereas
// the dates and the options start a new read.
void FluxProduitsTab::choisirCategorie(const std::optional<QString>& nom) {
    etat_.choisirCategorie(nom);
    afficher();
}

void FluxProduitsTab::choisirProduit(std::optional<qint64> id) {
    etat_.choisirProduit(id);
    afficher();
}

void FluxProduitsTab::afficher() {
    afficherPeriode(etat_.debut.date(), etat_.fin.date(), contexte_.horloge->aujourdhui());
    const bool coches[] = {etat_.ventes, etat_.defectueux, etat_.entrees};
    for (int i = 0; i < options_.size(); ++i) {
        options_.at(i)->setChecked(coches[i]);
        options_.at(i)->setIcon(
            icones::icone(coches[i] ? icones::caseCochee : icones::caseVide,
                          AppTheme::couleur(coches[i] ? RoleCouleur::surAccent : RoleCouleur::texte)));
    }
    // Both lists are rebuilt at each redraw because their entries depend on the last read and on
    // the filters. Neither clear nor setCurrentIndex sends activated, so this does not come back
    // to the filter handlers.
    categorie_->clear();
    categorie_->addItem(QStringLiteral("Toutes les catégories"));
    for (const ProduitSortiCategorie& c : etat_.categories) categorie_->addItem(c.categorie, c.categorie);
    // A category that is no longer in the list is not found, and the box then shows the first
    // entry.
    categorie_->setCurrentIndex(etat_.categorie ? std::max(0, categorie_->findData(*etat_.categorie)) : 0);
    produit_->clear();
    produit_->addItem(QStringLiteral("Tous les produits"));
    for (const ProduitSortiProduit& p : etat_.produitsProposes()) produit_->addItem(p.nom, p.id);
    produit_->setCurrentIndex(etat_.produitId ? std::max(0, produit_->findData(*etat_.produitId)) : 0);
    const QList<ProduitSortiCategorie> affichees = etat_.categoriesAffichees();
    const FluxProduitsEtat::Contenu c = etat_.contenu();
    exporter_->setEnabled(c == FluxProduitsEtat::Contenu::tableau);
    imprimer_->setEnabled(c == FluxProduitsEtat::Contenu::tableau);
    pile_->setCurrentIndex(int(c));
    // For the other pages the table is left as it was, out of sight, and is brought up to date the
    // next time it is shown.
    if (c != FluxProduitsEtat::Contenu::tableau) return;
    // Merged cells are kept by the view under row and column numbers, not with the rows. Those of
    // the previous content have to go first, or they would cover unrelated rows of the new one.
    table_->clearSpans();
    modele_->definir(affichees, etat_.ventes, etat_.defectueux, etat_.entrees);
    const auto& cols = modele_->colonnes();
    // The widths are set again at each redraw because the ticked options change which column
    // stands at each position.
    for (int i = 0; i < cols.size(); ++i) {
        const auto col = cols.at(i);
        const bool total = col == FluxProduitsModel::Colonne::entreeCategorie ||
                           col == FluxProduitsModel::Colonne::venduCategorie ||
                           col == FluxProduitsModel::Colonne::defectCategorie;
        table_->setColumnWidth(i, col == FluxProduitsModel::Colonne::categorie ? 140
                                  : col == FluxProduitsModel::Colonne::produit ? 300
                                  : total                                      ? 95
                                  : col == FluxProduitsModel::Colonne::montantEntree ||
                                          col == FluxProduitsModel::Colonne::montantVendu ||
                                          col == FluxProduitsModel::Colonne::montantDefect
                                      ? 75
                                      : 65);
    }
    const auto& rangs = modele_->lignes();
    for (int r = 0; r < rangs.size(); ++r) {
        // Merging starts from the first row of a category, and one with a single row needs none. A
        // category of 3 rows starting at row 4 gets cells covering rows 4 to 6, in its name column
        // and in each category total on display; the product and price columns stay separate.
        if (!rangs.at(r).premiereDeCategorie || rangs.at(r).rangsCategorie < 2) continue;
        for (int i = 0; i < cols.size(); ++i) {
            const auto col = cols.at(i);
            if (col == FluxProduitsModel::Colonne::categorie || col == FluxProduitsModel::Colonne::entreeCategorie ||
                col == FluxProduitsModel::Colonne::venduCategorie || col == FluxProduitsModel::Colonne::defectCategorie)
                table_->setSpan(r, i, rangs.at(r).rangsCategorie, 1);
        }
    }
}

// Lets the user choose the columns of the PDF. Each tick is written to the state at once, so the
// button at the bottom only closes and there is nothing to cancel. The table on screen is not
// redrawn, since it does not depend on this choice.
void FluxProduitsTab::_ouvrirColonnesPdf() {
    auto* d = new DialogueSuperpose(this, 300);
    d->setObjectName(QStringLiteral("colonnesPdfFlux"));
    d->definirTitre(icones::fichierPdf, QStringLiteral("Colonnes à imprimer"));
    auto* intro = etiquette(QStringLiteral("Décochez pour exclure du PDF — indépendant de l'affichage à l'écran."),
                            d->carte(), 13);
    intro->setWordWrap(true);
    d->contenu()->addWidget(intro);
    auto* noteProduit =
        etiquette(QStringLiteral("Produit décoché : le PDF affiche une ligne de totaux par catégorie plutôt qu'une "
                                 "ligne par produit."),
                  d->carte(), 12);
    noteProduit->setObjectName(QStringLiteral("noteProduit"));
    noteProduit->setWordWrap(true);
    apparence::ton(noteProduit, apparence::Ton::avertissement);
    d->contenu()->addWidget(noteProduit);
    if (!etat_.ventes) {
        auto* n =
            etiquette(QStringLiteral("Marge et Taux de marge nécessitent Ventes cochée (dans les filtres au-dessus)."),
                      d->carte(), 12);
        n->setObjectName(QStringLiteral("noteVentes"));
        n->setWordWrap(true);
        apparence::ton(n, apparence::Ton::avertissement);
        d->contenu()->addWidget(n);
    }
    // The second text of each pair is the key kept in colonnesMasquees and read by the PDF
    // builder, so it has to stay the same on both sides; the first is only what the user sees.
    const QList<std::pair<QString, QString>> lignes{{QStringLiteral("Produit"), QStringLiteral("produit")},
                                                    {QStringLiteral("Catégorie"), QStringLiteral("categorie")},
                                                    {QStringLiteral("Marge"), QStringLiteral("marge")},
                                                    {QStringLiteral("Taux de marge"), QStringLiteral("taux_marge")}};
    // The handlers below are tied to the tab and not to the note, so they hold it through a
    // QPointer that becomes null when the dialog's widgets are destroyed.
    QPointer<QLabel> note(noteProduit);
    for (const auto& [label, cle] : lignes) {
        auto* c = new QCheckBox(label, d->carte());
        c->setObjectName(QStringLiteral("colonne_") + cle);
        // The state keeps the hidden columns, so a box is ticked when its key is absent from the
        // set.
        c->setChecked(!etat_.colonnesMasquees.contains(cle));
        // The margin columns are worked out from sales, so their boxes are disabled while the
        // sales option is off. They keep their tick, which is in force again once sales are back.
        c->setEnabled(etat_.ventes || (cle != QLatin1String("marge") && cle != QLatin1String("taux_marge")));
        connect(c, &QCheckBox::clicked, this, [this, c, cle = cle, note](bool coche) {
            // When the state refuses the change, as when both product and category would be
            // hidden, the box has already unticked itself and has to be ticked again. The handler
            // listens to clicked, which setChecked does not send, so this correction does not call
            // it again.
            if (!etat_.basculerColonne(cle, coche)) {
                c->setChecked(true);
                stockdialogues::dialogAvertissement(this, QStringLiteral("Attention"),
                                                    QStringLiteral("Produit ou Catégorie doit rester coché"));
                return;
            }
            if (note) note->setVisible(etat_.colonnesMasquees.contains(QStringLiteral("produit")));
        });
        d->contenu()->addWidget(c);
    }
    noteProduit->setVisible(etat_.colonnesMasquees.contains(QStringLiteral("produit")));
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), d->carte());
    fermer->setObjectName(QStringLiteral("fermer"));
    fermer->setProperty("variante", "rempli");
    connect(fermer, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(fermer);
    d->ouvrir();
}

ConstructeurRapport FluxProduitsTab::document() const {
    // The copied state includes the hidden columns and the category and product filters, so later
    // changes on screen do not reach a document already requested.
    return [etat = etat_, maintenant = contexte_.horloge->maintenant()](
               const ConfigCave& config, const pdf::PolicePtr& r, const pdf::PolicePtr& g) {
        return rs::genererFluxPdfBytesV2(etat.pdfArgs(config), maintenant, r, g);
    };
}

void FluxProduitsTab::_imprimerListe() {
    imprimerDocument(QStringLiteral("Imprimer Flux produits"), QStringLiteral("impressionFlux"),
                     QStringLiteral("flux_produits_"), etat_.debut.date(), etat_.fin.date(), QSize(900, 650),
                     document());
}

void FluxProduitsTab::_exporterPdf() { exporterDocument(QStringLiteral("flux_produits_"), true, document()); }

FluxProduitsScreen::FluxProduitsScreen(DatabaseService* db, const SessionShell* session, ContexteRapport contexte,
                                       QWidget* parent)
    : QWidget(parent), tab_(new FluxProduitsTab(StockService(*db, session), contexte, this)) {
    // The tab was made before this point with a service built from *db, so this screen needs a
    // database from the start, where the movements screen accepts none.
    poserEcran(this, QStringLiteral("FluxProduitsScreen"), icones::courbeBaisse, QStringLiteral("Flux produits"), tab_);
}

// --- Corrections

CorrectionsTab::CorrectionsTab(StockService service, ContexteRapport contexte, QWidget* parent)
    : OngletRapport(QStringLiteral("CorrectionsTab"), std::move(service), contexte, parent),
      etat_(contexte.horloge->maintenant()) {
    QVBoxLayout* v = colonne_;
    auto* barre = new QWidget(this);
    barre_ = new QGridLayout(barre);
    barre_->setContentsMargins(0, 0, 0, 0);
    barre_->setSpacing(8);
    construireDates(barre, false);
    construireBoutons(barre);
    v->addWidget(barre);
    construirePile();
    // Page 0 is the progress, page 1 the empty period and page 2 the table, the numbers afficher
    // uses.
    pile_->addWidget(new Indicateur(36, {}, pile_));
    pile_->addWidget(
        message(QStringLiteral("Aucune correction sur cette période"), pile_, QStringLiteral("aucuneCorrection")));
    modele_ = new CorrectionsModel(this);
    table_ = tableRapport(pile_, QStringLiteral("tableCorrections"), 34);
    table_->setModel(modele_);
    table_->setProperty("role", "tableRapport");
    // One width for each column of CorrectionsModel, in the order of its Colonne values; here all
    // are fixed and none stretches.
    const int largeurs[] = {140, 280, 80, 80, 80, 80, 95};
    for (int i = 0; i < CorrectionsModel::kNbColonnes; ++i) table_->setColumnWidth(i, largeurs[i]);
    // Rows of 34 gave this table the lower header in tableRapport. It is raised here to make room
    // for the titles on two lines.
    table_->horizontalHeader()->setMinimumHeight(62);
    pile_->addWidget(table_);
    v->addWidget(pile_, 1);
    large_ = false;
    // The first arrangement goes through the resize code with no event, as nothing has been
    // resized yet. It has to come before demarrer, so that the bar is in place when the tab is
    // first drawn.
    resizeEvent(nullptr);
    demarrer();
}

void CorrectionsTab::resizeEvent(QResizeEvent* e) {
    // The null event comes from the constructor and must not reach the base class.
    if (e) QWidget::resizeEvent(e);
    const bool large = width() == 0 || width() >= 500;
    // As long as the width stays on the same side of 500 there is nothing to move; an empty grid
    // always goes on, so the first call arranges the bar.
    if (large == large_ && barre_->count() > 0) return;
    large_ = large;
    for (QWidget* w :
         {static_cast<QWidget*>(periode_), static_cast<QWidget*>(exporter_), static_cast<QWidget*>(imprimer_)})
        barre_->removeWidget(w);
    // Column 1 plays two parts: empty and stretched, it pushes the buttons to the right in the
    // wide arrangement, and in the narrow one it holds the print button and must not stretch. Its
    // stretch is therefore cleared before each arrangement.
    barre_->setColumnStretch(1, 0);
    if (large) {
        barre_->addWidget(periode_, 0, 0, Qt::AlignBottom);
        barre_->addWidget(exporter_, 0, 2, Qt::AlignBottom);
        barre_->addWidget(imprimer_, 0, 3, Qt::AlignBottom);
        barre_->setColumnStretch(1, 1);
    } else {
        barre_->addWidget(periode_, 0, 0, 1, 2, Qt::AlignLeft);
        barre_->addWidget(exporter_, 1, 0);
        barre_->addWidget(imprimer_, 1, 1);
    }
}

void CorrectionsTab::_charger() {
    StockService svc = service_;
    const QDate debut = etat_.debut.date(), fin = etat_.fin.date();
    lire(
        etat_.chargement, [svc, debut, fin]() mutable { return svc.getCorrectionsInventaire(debut, fin); },
        [this](const QList<CorrectionCategorie>& l) { etat_.categories = l; });
}

void CorrectionsTab::choisirDate(bool debut, const QDate& jour) {
    QDateTime& borne = debut ? etat_.debut : etat_.fin;
    // The bound keeps its own time and only its day changes, as in the product flows.
    borne = QDateTime(jour, borne.time());
    _charger();
}

void CorrectionsTab::afficher() {
    afficherPeriode(etat_.debut.date(), etat_.fin.date(), contexte_.horloge->aujourdhui());
    exporter_->setEnabled(etat_.peutImprimer());
    imprimer_->setEnabled(etat_.peutImprimer());
    pile_->setCurrentIndex(etat_.chargement ? 0 : etat_.categories.isEmpty() ? 1 : 2);
    // While a read is running the table keeps its old rows and merged cells behind the progress
    // page. Both are replaced together once the result is there.
    if (etat_.chargement) return;
    table_->clearSpans();
    modele_->definir(etat_.categories);
    // Only the category name and the net total are merged, since they hold for the whole block.
    // For categories of 2 and 3 products the cells cover rows 0 to 1 and 2 to 4; a block of one
    // row is left alone.
    for (const auto& [premier, n] : modele_->blocs())
        if (n > 1) {
            table_->setSpan(premier, int(CorrectionsModel::Colonne::categorie), n, 1);
            table_->setSpan(premier, int(CorrectionsModel::Colonne::total), n, 1);
        }
}

ConstructeurRapport CorrectionsTab::document() const {
    // The state and the time are copied, so the period printed is the one displayed at the
    // request, even if the user changes the dates while the worker is drawing.
    return [etat = etat_, maintenant = contexte_.horloge->maintenant()](
               const ConfigCave& config, const pdf::PolicePtr& r, const pdf::PolicePtr& g) {
        return rs::genererCorrectionsPdfBytesV2(etat.pdfArgs(config), maintenant, r, g);
    };
}

void CorrectionsTab::_imprimerListe() {
    imprimerDocument(QStringLiteral("Imprimer Corrections"), QStringLiteral("impressionCorrections"),
                     QStringLiteral("corrections_"), etat_.debut.date(), etat_.fin.date(), QSize(700, 750), document());
}

// This export shows the waiting window while the document is built, as the product flows do.
void CorrectionsTab::_exporterPdf() { exporterDocument(QStringLiteral("corrections_"), true, document()); }

CorrectionsScreen::CorrectionsScreen(DatabaseService* db, const SessionShell* session, ContexteRapport contexte,
                                     QWidget* parent)
    : QWidget(parent), tab_(new CorrectionsTab(StockService(*db, session), contexte, this)) {
    // As with the product flows, the service has already been built from *db at this point, so db
    // must not be null.
    poserEcran(this, QStringLiteral("CorrectionsScreen"), icones::listeCochee, QStringLiteral("Corrections"), tab_);
}
