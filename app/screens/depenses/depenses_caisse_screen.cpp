/*
 * Shows the expenses of a period in a filterable table with totals, and starts deletion, entry and
 * printing from it. The filters write into one shared state object, and a load passes a copy of
 * that state to the service, then puts the result back and repaints from it. A successful deletion
 * or a saved entry triggers a new load instead of editing the list in place. The widgets must all
 * exist before the first repaint, so the constructor builds the page before it loads. Printing
 * works on the list already in memory, with the hidden columns and the grouping kept in the same
 * state.
 */
#include "screens/depenses/depenses_caisse_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "screens/shared/widgets/impression_liste_boutique.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/pages_partagees.h"
#include "core/widgets/tache.h"
#include "platform/preferences.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/depenses/dialog_depense.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Register expenses take the error colour and the others the warning colour; the amount and type
// cells share it.
QColor couleurTypeDepense(const Depense& d) {
    return AppTheme::couleur(d.estCaisse() ? RoleCouleur::erreur : RoleCouleur::avertissement);
}

}  // namespace

// ---------------------------------------------------------------- model

DepensesModele::DepensesModele(const SessionUtilisateur& session, QObject* parent)
    : ModeleListe(parent), session_(session) {}

// The row must lie inside the list, since at() does not accept an index out of range. The rule
// itself belongs to the service layer and compares the session with the creator of the expense.
bool DepensesModele::supprimable(int rang) const {
    return depenses::peutSupprimer(session_, lignes().at(rang).creePar);
}

// Answers for one cell by role, then by column. An invalid index or a row past the end gives an
// empty value, so an index that outlived a shorter reload reads nothing.
QVariant DepensesModele::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const Depense& d = lignes().at(i.row());
    const int c = i.column();
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case Date:
                    return d.createdAt.toString(depensesecran::kDfH);
                case Description:
                    return d.description;
                case Montant:
                    return Formatters::nombreFcfa(d.montant);
                case Type:
                    return d.estCaisse() ? QStringLiteral("Caisse") : QStringLiteral("Comptable");
                case Operateur:
                    return d.agentNomCache;
                default:
                    return {};
            }
        case Qt::DecorationRole:
            // The bin appears just on rows this session may delete. The cell stays clickable
            // without it, so the click handler repeats the test.
            if (c == Supprimer && supprimable(i.row())) return icones::icone(icones::corbeille, RoleCouleur::erreur);
            return {};
        case Qt::ToolTipRole:
            if (c == Supprimer && supprimable(i.row())) return QStringLiteral("Supprimer");
            return {};
        case Qt::ForegroundRole:
            if (c == Montant || c == Type) return couleurTypeDepense(d);
            return {};
        case Qt::FontRole:
            if (c == Montant || c == Type) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (c == Montant) return int(Qt::AlignRight | Qt::AlignVCenter);
            if (c == Description) return int(Qt::AlignLeft | Qt::AlignVCenter);
            // Columns other than the amount and the description are centred. The enum is cast to
            // int because the variant must hold a plain integer for the view.
            return int(Qt::AlignCenter);
        default:
            return {};
    }
}

QVariant DepensesModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The titles follow the order of the Colonne enum, so a new column needs its title at the same
    // position. The last one is empty because that column holds just the bin. value() gives an
    // empty string for a section outside the list.
    static const QStringList titres{"Date", "Description", "Montant", "Type", "Operateur", ""};
    return titres.value(section);
}

// ---------------------------------------------------------------- screen

DepensesCaisseScreen::DepensesCaisseScreen(DatabaseService& db, const SessionUtilisateur& session,
                                           const Horloge& horloge, QWidget* parent)
    : QWidget(parent),
      db_(db),
      session_(session),
      horloge_(horloge),
      service_(db, session, horloge),
      etat_(horloge.maintenant()) {
    setObjectName(QStringLiteral("DepensesCaisseScreen"));
    // The stored column choice, read before the first load; neither is awaited.
    QPointer<DepensesCaisseScreen> g(this);
    // If the preference cannot be read, the hidden columns keep their initial value. Nothing is
    // repainted on arrival, because the choice concerns the printed listing and not the table.
    tache::lancer(
        this, [] { return preferences::liste(depensesecran::kClePreference); },
        [this](tache::Issue<QStringList> r) {
            if (r.ok()) etat_.definirMasquees(*r);
        });
    // Must come before _charger(), which repaints at once through the table model, the stack and
    // the footer labels created here.
    construire();
    _charger();
}

// Assembles the page from top to bottom. The failure notice sits between the filters and the list,
// and its retry action runs the same load as the refresh button. The list has stretch 1, so it
// takes the spare height.
void DepensesCaisseScreen::construire() {
    QVBoxLayout* c = listeperiode::page(this, construireTitre(), {16, 10, 16, 12});
    QWidget* contenu = c->parentWidget();
    c->addWidget(construireFiltres(contenu));
    echec_ = new listeperiode::EchecLecture(contenu, QStringLiteral("les dépenses"), [this] { _charger(); });
    c->addWidget(echec_, 0, Qt::AlignTop);
    c->addWidget(construireListe(contenu), 1);
    c->addWidget(construirePied(contenu));
    // Last on purpose: it touches widgets made by the filter, list and footer builders, whose
    // pointers are null until those have run.
    afficher();
}

// The title strip and its refresh button.
QWidget* DepensesCaisseScreen::construireTitre() {
    return listeperiode::titreActualiser(this, icones::argentBarre, QStringLiteral("Gestion des depenses caisse"),
                                         QStringLiteral("rafraichirDepenses"), [this] { _charger(); });
}

// The period, type, category and description filters, then the list's actions.
QWidget* DepensesCaisseScreen::construireFiltres(QWidget* contenu) {
    const listeperiode::Filtres f =
        listeperiode::filtres(contenu, QStringLiteral("filtresDepenses"), etat_.du, etat_.au, horloge_.aujourdhui());
    QWidget* barre = f.barre;
    FluxCentre* flux = f.flux;
    barrePeriode_ = f.periode;
    // A new period changes the state and the footer text but starts no load. Until the next load
    // the totals still belong to the rows read earlier.
    connect(barrePeriode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        etat_.du = *du;
        etat_.au = *au;
        afficherPied();
    });
    // The item data carries the filter value passed to the service, while the label is for
    // display. Changing a label is therefore harmless to the query, changing the data is not.
    type_ = new QComboBox;
    type_->setObjectName(QStringLiteral("filtreType"));
    type_->addItem(QStringLiteral("Tous"), QStringLiteral("tous"));
    type_->addItem(QStringLiteral("Caisse"), QStringLiteral("caisse"));
    type_->addItem(QStringLiteral("Comptable"), QStringLiteral("comptable"));
    // activated fires on a user's choice and not on setCurrentIndex(), so choisirType() can move
    // the box itself without starting a second load.
    connect(type_, &QComboBox::activated, this, [this](int i) { choisirType(type_->itemData(i).toString()); });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("Type"), type_, barre));
    categorie_ = new QComboBox;
    categorie_->setObjectName(QStringLiteral("filtreCategorie"));
    // An invalid variant stands for no category filter. The handler below turns it into nullopt,
    // whereas a group name is passed on as text.
    categorie_->addItem(QStringLiteral("Toutes"), QVariant());
    for (const depenses::GroupeDepense& g : depenses::groupes()) categorie_->addItem(g.nom, g.nom);
    connect(categorie_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = categorie_->itemData(i);
        choisirCategorie(d.isValid() ? std::optional<QString>(d.toString()) : std::nullopt);
    });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("Catégorie"), categorie_, barre));
    recherche_ = new QLineEdit;
    recherche_->setObjectName(QStringLiteral("rechercheDepenses"));
    recherche_->setPlaceholderText(QStringLiteral("Contient..."));
    recherche_->setFixedWidth(180);
    // textEdited reports typing but not clear() or setText(), so code that empties the field must
    // also empty etat_.recherche. Typing just records the text; Enter or the filter button runs
    // the query.
    connect(recherche_, &QLineEdit::textEdited, this, [this](const QString& t) { etat_.recherche = t; });
    connect(recherche_, &QLineEdit::returnPressed, this, [this] { _charger(); });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("Description"), recherche_, barre));
    regroupement_ = miseenpage::bouton(
        QStringLiteral("Regroupement PDF"),
        {.nom = QStringLiteral("regroupementPdf"), .variante = "contour", .glyphe = icones::categorie}, barre);
    connect(regroupement_, &QPushButton::clicked, this, &DepensesCaisseScreen::_ouvrirFiltresAvances);
    flux->addWidget(regroupement_);
    auto* filtrer = miseenpage::bouton(
        QStringLiteral("Filtrer"),
        {.nom = QStringLiteral("filtrerDepenses"), .variante = "contour", .glyphe = icones::loupe}, barre);
    connect(filtrer, &QPushButton::clicked, this, [this] { _charger(); });
    flux->addWidget(filtrer);
    auto* colonnes = miseenpage::bouton(
        QStringLiteral("Col. Impr."),
        {.nom = QStringLiteral("colonnesPdf"), .variante = "contour", .glyphe = icones::colonnes}, barre);
    connect(colonnes, &QPushButton::clicked, this, &DepensesCaisseScreen::_showGestionColonnesPdf);
    flux->addWidget(colonnes);
    imprimer_ = miseenpage::bouton(
        QStringLiteral("Imprimer liste"),
        {.nom = QStringLiteral("imprimerListe"), .variante = "contour", .glyphe = icones::imprimante}, barre);
    connect(imprimer_, &QPushButton::clicked, this, &DepensesCaisseScreen::_imprimerListe);
    flux->addWidget(imprimer_);
    nouvelle_ = miseenpage::bouton(
        QStringLiteral("Nouvelle depense"),
        {.nom = QStringLiteral("nouvelleDepense"), .variante = "rempli", .glyphe = icones::plus}, barre);
    // Enabled by the rights alone. A user with the register right but no register can press it,
    // and _ouvrirDialog() then decides whether entry is possible.
    nouvelle_->setEnabled(depensesecran::saisiePour(session_).bouton);
    connect(nouvelle_, &QPushButton::clicked, this, &DepensesCaisseScreen::_ouvrirDialog);
    flux->addWidget(nouvelle_);
    return barre;
}

// The list: waiting, empty or the table.
QWidget* DepensesCaisseScreen::construireListe(QWidget* contenu) {
    pile_ = new QStackedWidget(contenu);
    QLabel* attente = listeperiode::texteAttente(pile_, QStringLiteral("Chargement..."));
    vide_ = listeperiode::texteVide(pile_, QStringLiteral("Aucune depense sur cette periode"),
                                    QStringLiteral("videDepenses"));
    // The model is a child of the table and borrows the session, so it disappears with the view.
    table_ = listeperiode::table(pile_, QStringLiteral("tableDepenses"), nullptr, 44);
    modele_ = new DepensesModele(session_, table_);
    table_->setModel(modele_);
    // One click handler serves the whole row: the bin column deletes, the others open the detail.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (!i.isValid()) return;
        if (i.column() == DepensesModele::Supprimer) {
            // A click on the bin column of a protected row does nothing, and in particular does
            // not fall through to the detail.
            if (modele_->supprimable(i.row())) _supprimer(modele_->depense(i.row()));
            return;
        }
        _voirDetail(modele_->depense(i.row()));
    });
    // The order fixes the page numbers used by afficher(): 0 waiting, 1 empty, 2 table. Moving one
    // of these lines means changing the index there.
    pile_->addWidget(attente);
    pile_->addWidget(vide_);
    pile_->addWidget(table_);
    return pile_;
}

// The count, the period and the three totals.
QWidget* DepensesCaisseScreen::construirePied(QWidget* contenu) {
    pied_ = new QWidget(contenu);
    pied_->setObjectName(QStringLiteral("piedDepenses"));
    auto* fp = new FluxCentre(pied_, 18, 6);
    nombre_ = new QLabel(pied_);
    nombre_->setObjectName(QStringLiteral("nombreDepenses"));
    periode_ = new QLabel(pied_);
    periode_->setObjectName(QStringLiteral("periodeDepenses"));
    apparence::ton(periode_, apparence::Ton::secondaire);
    fp->addWidget(nombre_);
    fp->addWidget(periode_);
    // Makes one caption with its value below. The value label is handed back through a reference
    // to the member pointer, so afficherPied() can fill it later. The captures by reference are
    // valid because the helper is called just within this method.
    auto total = [&](const QString& libelle, QLabel*& valeur, const char* nom, int taille) {
        auto* w = new QWidget(pied_);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        auto* t = new QLabel(libelle, w);
        apparence::texte(t, 11);
        apparence::ton(t, apparence::Ton::secondaire);
        valeur = new QLabel(w);
        valeur->setObjectName(QString::fromLatin1(nom));
        valeur->setProperty("totalDepenses", QString::fromLatin1(nom));
        apparence::texte(valeur, taille, 700);
        l->addWidget(t);
        l->addWidget(valeur);
        fp->addWidget(w);
    };
    total(QStringLiteral("Depenses caisse"), totalCaisse_, "totalCaisse", 14);
    total(QStringLiteral("Depenses comptables"), totalComptable_, "totalComptable", 14);
    total(QStringLiteral("Total"), total_, "totalDepenses", 16);
    return pied_;
}

// Sets the column widths for the current width of the screen. The five fixed columns take 130 +
// 120 + 120 + 190 + 40 = 600 pixels, and the description gets what is left or a set width.
void DepensesCaisseScreen::disposer() {
    auto* h = table_->horizontalHeader();
    const bool large = width() >= 700;
    // Puts the sections back to Fixed first. Otherwise a description stretched at a large width
    // would stay stretched after the window shrinks, and its 220 pixels would not apply.
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->resizeSection(DepensesModele::Date, 130);
    h->resizeSection(DepensesModele::Montant, 120);
    h->resizeSection(DepensesModele::Type, 120);
    h->resizeSection(DepensesModele::Operateur, 190);
    h->resizeSection(DepensesModele::Supprimer, 40);
    // From 700 pixels the description fills the remaining room. At 699 it is held at 220, so the
    // columns add up to 820 and keep a readable width instead of being squeezed.
    if (large)
        h->setSectionResizeMode(DepensesModele::Description, QHeaderView::Stretch);
    else
        h->resizeSection(DepensesModele::Description, 220);
}

void DepensesCaisseScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

// Brings the whole screen in line with etat_; call it after changing the list or the loading flag.
// It copies the rows into the model first, then picks the page, the visibility of the notice and
// the state of the buttons.
void DepensesCaisseScreen::afficher() {
    modele_->definir(etat_.depenses);
    // Loading wins over the content, so a reload shows the waiting page even while the earlier
    // rows are still in the state.
    pile_->setCurrentIndex(etat_.chargement ? 0 : (etat_.depenses.isEmpty() ? 1 : 2));
    // The notice is told whether there are rows left to show. When it answers true, both the list
    // and the footer make way for it.
    const bool masque = echec_->masque(etat_.depenses.isEmpty());
    pile_->setVisible(!masque);
    pied_->setVisible(!masque);
    imprimer_->setEnabled(!etat_.depenses.isEmpty());
    // The property marks the grouping button through the style sheet while a grouping is set, so
    // the choice stays visible once its dialog is closed.
    apparence::proprieteStyle(regroupement_, "regroupementActif", etat_.regroupement.actif());
    disposer();
    afficherPied();
}

// Refreshes just the footer, which is enough when the period changes without a new read. The count
// and totals come from the loaded rows, the dates from the current filter.
void DepensesCaisseScreen::afficherPied() {
    nombre_->setText(etat_.texteNombre());
    periode_->setText(etat_.textePeriode());
    totalCaisse_->setText(Formatters::nombreFcfa(etat_.totalCaisse()));
    totalComptable_->setText(Formatters::nombreFcfa(etat_.totalComptable()));
    total_->setText(Formatters::nombreFcfa(etat_.total()));
}

// Runs the query with the current filters. The page switches to waiting first, then the result
// handler clears the flag on success and on failure alike; without that the screen would stay on
// the waiting page.
void DepensesCaisseScreen::_charger() {
    etat_.chargement = true;
    afficher();
    // The task gets its own copies of the service and the state, so filters edited while it runs
    // do not alter the query. The lambda is mutable because it calls the service on its captured
    // copy.
    DepensesService s = service_;
    const DepensesEtat e = etat_;
    tache::lancer(
        this, [s, e]() mutable { return s.getDepenses(e.categorie, e.du, e.recherche, e.au, e.type); },
        [this](tache::Issue<QList<Depense>> r) {
            // A failed read keeps the expenses shown and says so.
            if (echec_->lu(r)) etat_.depenses = *r;
            etat_.chargement = false;
            // Counts failed reads as well, so it tells that a load ended and not that it
            // succeeded.
            ++termines_;
            afficher();
        });
}

// Updates the state, the field and the footer together for callers that set the date from code.
void DepensesCaisseScreen::definirDu(const QDate& d) {
    etat_.du = d;
    barrePeriode_->definirDu(d);
    afficherPied();
}

void DepensesCaisseScreen::definirAu(const QDate& d) {
    etat_.au = d;
    barrePeriode_->definirAu(d);
    afficherPied();
}

// Sets the type filter from code or from the box, then loads at once.
void DepensesCaisseScreen::choisirType(const QString& type) {
    etat_.type = type;
    // findData() gives -1 for a value not in the box, and max() turns that into 0. So "caisse"
    // selects index 1, and an unknown value shows "Tous".
    type_->setCurrentIndex(std::max(0, type_->findData(type)));
    _charger();
}

void DepensesCaisseScreen::choisirCategorie(const std::optional<QString>& c) {
    etat_.categorie = c;
    // No category means the first item, "Toutes", and a name missing from the box shows that item
    // too.
    categorie_->setCurrentIndex(c ? std::max(0, categorie_->findData(*c)) : 0);
    _charger();
}

// Asks first, deletes on a yes, then reloads so that the rows and totals come from a fresh read.
void DepensesCaisseScreen::_supprimer(const Depense& d) {
    // The id is copied because the expense is a reference into the model's rows, which a reload
    // may replace before the user answers.
    const qint64 id = d.id;
    confirmer(
        this,
        {QStringLiteral("Confirmer la suppression"), DepensesEtat::texteSuppression(d), QStringLiteral("Supprimer")},
        [this, id](bool oui) {
            if (!oui) return;
            DepensesService s = service_;
            tache::lancer(
                this, [s, id]() mutable { s.supprimerDepense(id); },
                [this](tache::Issue<std::monostate> r) {
                    // A failed deletion reports its error and leaves the displayed list as it is,
                    // with no reload.
                    if (!r.ok()) {
                        BarreMessage::echec(this, r, QStringLiteral("Erreur lors de la suppression"));
                        return;
                    }
                    BarreMessage::succes(this, QStringLiteral("Depense supprimee"));
                    _charger();
                });
        });
}

// Shows one expense read-only. The texts are copied into labels while the dialog is built, so it
// does not depend on the row afterwards.
void DepensesCaisseScreen::_voirDetail(const Depense& d) {
    auto* dlg = new DialogueSuperpose(this, responsiveDialogWidth(this, 420));
    dlg->setObjectName(QStringLiteral("detailDepense"));
    dlg->definirTitre(icones::recu, d.description.isEmpty() ? QStringLiteral("Détail de la dépense") : d.description);
    QList<std::pair<QString, QString>> lignes{
        {QStringLiteral("Date"), d.createdAt.toString(depensesecran::kDfH)},
        {QStringLiteral("Montant"), Formatters::nombreFcfa(d.montant)},
        {QStringLiteral("Type"), d.estCaisse() ? QStringLiteral("Caisse") : QStringLiteral("Comptable")}};
    // The register line applies to register expenses alone, so an accounting expense goes straight
    // from the type to the category.
    if (d.estCaisse()) lignes.push_back({QStringLiteral("Caisse"), d.caisseTexte});
    lignes << std::pair{QStringLiteral("Catégorie"), d.categorie}
           << std::pair{QStringLiteral("Bénéficiaire"), d.beneficiaire}
           << std::pair{QStringLiteral("Mode de règlement"), d.modeReglement}
           << std::pair{QStringLiteral("Référence pièce"), d.pieceRef}
           << std::pair{QStringLiteral("Opérateur"), d.agentNomCache};
    for (const auto& [libelle, valeur] : lignes) {
        auto* w = new QWidget(dlg->carte());
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 2, 0, 2);
        auto* l = new QLabel(libelle, w);
        apparence::ton(l, apparence::Ton::secondaire);
        // An empty field shows a dash, which tells a missing value apart from a line that failed
        // to appear.
        auto* x = new QLabel(valeur.isEmpty() ? QStringLiteral("—") : valeur, w);
        x->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        x->setWordWrap(true);
        apparence::texte(x, 14, 600);
        h->addWidget(l);
        h->addWidget(x, 1);
        dlg->contenu()->addWidget(w);
    }
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), dlg->carte());
    fermer->setProperty("variante", "texte");
    connect(fermer, &QPushButton::clicked, dlg, [dlg] { dlg->fermer(0); });
    dlg->ajouterAction(fermer);
    dlg->ouvrir();
}

// Lets the user choose how the printed listing is grouped. The boxes write through DepensesEtat,
// which decides which choices exclude each other, and are then redrawn from it.
void DepensesCaisseScreen::_ouvrirFiltresAvances() {
    auto* dlg = new DialogueSuperpose(this, responsiveDialogWidth(this, 380));
    dlg->setObjectName(QStringLiteral("regroupementDepenses"));
    dlg->definirTitre(icones::categorie, QStringLiteral("Regroupement PDF"));
    dlg->contenu()->addWidget(new QLabel(QStringLiteral("Regrouper le PDF par :"), dlg->carte()));
    auto* cat = new QCheckBox(QStringLiteral("Catégorie"), dlg->carte());
    auto* desc = new QCheckBox(QStringLiteral("Description"), dlg->carte());
    auto* date = new QCheckBox(QStringLiteral("Date"), dlg->carte());
    cat->setObjectName(QStringLiteral("regrouperCategorie"));
    desc->setObjectName(QStringLiteral("regrouperDescription"));
    date->setObjectName(QStringLiteral("regrouperDate"));
    // Copies the state back into the three boxes. Ticking the date while the description is ticked
    // makes the state drop the description, and this call is what unticks its box.
    auto montrer = [this, cat, desc, date] {
        // Without the blockers setChecked() would emit toggled, run the handlers again and
        // re-enter this function.
        const QSignalBlocker a(cat), b(desc), c(date);
        cat->setChecked(etat_.regroupement.categorie);
        desc->setChecked(etat_.regroupement.description);
        date->setChecked(etat_.regroupement.date);
        apparence::proprieteStyle(regroupement_, "regroupementActif", etat_.regroupement.actif());
    };
    connect(cat, &QCheckBox::toggled, this, [this, montrer](bool o) {
        etat_.cocherCategorie(o);
        montrer();
    });
    connect(desc, &QCheckBox::toggled, this, [this, montrer](bool o) {
        etat_.cocherDescription(o);
        montrer();
    });
    connect(date, &QCheckBox::toggled, this, [this, montrer](bool o) {
        etat_.cocherDate(o);
        montrer();
    });
    for (QCheckBox* b : {cat, desc, date}) dlg->contenu()->addWidget(b);
    montrer();
    auto* reinit = new QPushButton(QStringLiteral("Réinitialiser"), dlg->carte());
    reinit->setObjectName(QStringLiteral("reinitialiserRegroupement"));
    reinit->setProperty("variante", "texte");
    // Resets the grouping, the category and the search text, but leaves the period and type alone.
    // The dialog stays open with its boxes unticked.
    connect(reinit, &QPushButton::clicked, this, [this, montrer] {
        etat_.reinitialiser();
        // Neither clear() nor setCurrentIndex() triggers the handlers connected to these fields,
        // so the state is reset above and one load is started below instead of several.
        recherche_->clear();
        categorie_->setCurrentIndex(0);
        montrer();
        _charger();
    });
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), dlg->carte());
    fermer->setObjectName(QStringLiteral("fermerRegroupement"));
    fermer->setProperty("variante", "rempli");
    connect(fermer, &QPushButton::clicked, dlg, [this, dlg] {
        dlg->fermer(1);
        _charger();
    });
    dlg->ajouterAction(reinit);
    dlg->ajouterAction(fermer);
    dlg->ouvrir();
}

// Opens the entry dialog in two steps: the rights are checked at once, then the settings are read,
// and the dialog is created when they arrive.
void DepensesCaisseScreen::_ouvrirDialog() {
    const depensesecran::Saisie s = depensesecran::saisiePour(session_);
    // Reached for example by a user who holds the register right without an attached register and
    // lacks the accounting right.
    if (!s.ouvre()) {
        alerterCaisseRequise(this,
                             QStringLiteral("Vous devez être rattaché à une caisse pour ajouter une dépense caisse."));
        return;
    }
    // The task captures the database pointer and not the screen, so the database must outlive the
    // running task.
    DatabaseService* db = &db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getConfig(); },
        [this, s](tache::Issue<ConfigCave> r) {
            // A failed read does not block the entry: the dialog opens with the default settings
            // for the mobile and card payment modes.
            const ConfigCave config = r.ok() ? *r : ConfigCave{};
            auto* d =
                new DialogDepense(this, service_, horloge_,
                                  SaisieDepenseEtat(s.caisse, s.comptable, config.mobileMoneyActif, config.carteActif));
            connect(d, &DialogDepense::enregistree, this, [this] { _charger(); });
            d->ouvrir();
        });
}

// Changes the state first, so the next print follows the choice at once, then stores the whole
// list of hidden columns. The result of the write is ignored, so a failure leaves the choice valid
// for this screen alone.
void DepensesCaisseScreen::_setColonnePdfVisible(const QString& cle, bool visible) {
    etat_.definirColonneVisible(cle, visible);
    const QStringList l = etat_.masquees();
    tache::lancer(
        this, [l] { preferences::ecrire(depensesecran::kClePreference, l); }, [](tache::Issue<std::monostate>) {});
}

// Offers one box for each printable column. A change is stored as soon as a box is toggled, so the
// close button has nothing left to save.
void DepensesCaisseScreen::_showGestionColonnesPdf() {
    auto* dlg = new DialogueSuperpose(this, responsiveDialogWidth(this, 340));
    dlg->setObjectName(QStringLiteral("colonnesPdfDepenses"));
    dlg->definirTitre(icones::fichierPdf, QStringLiteral("Colonnes à imprimer"));
    auto* note = new QLabel(
        QStringLiteral("Décochez les colonnes à exclure du PDF — indépendant de l'affichage à l'écran."), dlg->carte());
    note->setWordWrap(true);
    apparence::ton(note, apparence::Ton::secondaire);
    dlg->contenu()->addWidget(note);
    for (const depensespdf::ColonneDepense& c : depensespdf::colonnes()) {
        auto* b = new QCheckBox(c.titre, dlg->carte());
        b->setObjectName(QStringLiteral("colonne_") + c.cle);
        // The state lists the hidden columns, hence the negation: a ticked box means printed. The
        // value is set before toggled is connected, so filling the dialog writes no preference.
        b->setChecked(!etat_.masquees().contains(c.cle));
        // A copy for the handler, which runs long after this loop has ended.
        const QString cle = c.cle;
        connect(b, &QCheckBox::toggled, this, [this, cle](bool o) { _setColonnePdfVisible(cle, o); });
        dlg->contenu()->addWidget(b);
    }
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), dlg->carte());
    fermer->setObjectName(QStringLiteral("fermerColonnes"));
    fermer->setProperty("variante", "rempli");
    connect(fermer, &QPushButton::clicked, dlg, [dlg] { dlg->fermer(1); });
    dlg->ajouterAction(fermer);
    dlg->ouvrir();
}

// Prints the rows in memory without a new query. The button is disabled for an empty list, but the
// method is public and repeats the test.
void DepensesCaisseScreen::_imprimerListe() {
    if (etat_.depenses.isEmpty()) return;
    // A snapshot stamped with the print time. The builder below captures it by value, so a reload
    // during the preview does not change the document.
    const depensespdf::ListeDepenses liste = etat_.listePdf(horloge_.maintenant());
    const bool groupe = liste.regroupement.actif();
    impressionliste::imprimerListe(
        this, &db_,
        {.nomObjet = QStringLiteral("impressionDepenses"),
         .texte = etat_.texteImpression(),
         .prefixe = QStringLiteral("Depenses_"),
         .du = etat_.du,
         .au = etat_.au,
         .titreApercu = QStringLiteral("Aperçu — Dépenses"),
         .tailleApercu = QSize(1000, 700),
         .retraitApercu = 24,
         .marge = 22},
        [liste, groupe](const impressionliste::ContexteListe& c) {
            // Any active grouping selects the grouped layout. That builder takes no format
            // argument, unlike the plain one, and both receive the same list.
            return groupe ? depensespdf::_construireDepensesPdfGroupe(c.config, c.gras, c.regulier, c.a4, liste)
                          : depensespdf::_construireDepensesPdf(c.config, c.gras, c.regulier, c.format, c.a4, liste);
        });
}
