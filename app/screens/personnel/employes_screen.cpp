/*
 * Keeps the last successful read of the employees in memory and derives what the table shows from
 * it. Typing a name or choosing a job title only filters that copy again, while the inactive box,
 * a saved dialog and an activation change go back to the service through _charger. Reads and
 * writes run as background tasks whose results return to the screen, and afficher then pushes the
 * filtered rows to the model and picks the visible page. The widgets must exist before the first
 * load, because _charger refreshes them before it starts reading.
 */
#include "screens/personnel/employes_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "screens/personnel/dialog_employe.h"
#include "screens/personnel/personnel_etat.h"
#include "screens/personnel/personnel_ui.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace personnelecran;

EmployesModele::EmployesModele(const SessionUtilisateur& session, QObject* parent)
    : ModeleListe(parent), session_(session) {}

// Rights are asked of the session at each call, so the two action icons follow its current answer.
// A cell without its right stays blank, with neither icon nor tooltip, and the click handler tests
// the same right again.
QVariant EmployesModele::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const Employe& e = lignes().at(i.row());
    const int c = i.column();
    const bool modifier = session_.hasSousAccess(codeDroit(Droit::salariesModifier));
    const bool activer = session_.hasSousAccess(codeDroit(Droit::salariesActiver));
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case NomComplet:
                    return e.nomComplet();
                case Poste:
                    return e.poste;
                case Telephone:
                    return e.telephone;
                case Adresse:
                    return e.adresse.isEmpty() ? QStringLiteral("—") : e.adresse;
                case Embauche:
                    // The hiring date is optional: it is dereferenced only when present, and a
                    // dash stands for a missing one.
                    return e.date_embauche ? e.date_embauche->toString(kDf) : QStringLiteral("—");
                case Salaire:
                    return _nf(e.salaire_base);
                case Primes:
                    return _nf(e.primes);
                case Indemnites:
                    return _nf(e.indemnites);
                default:
                    return {};
            }
        case Qt::DecorationRole:
            if (c == Modifier && modifier) return icones::icone(icones::crayon, AppTheme::couleur(RoleCouleur::accent));
            // The icon shows what a click will do, not the present state: an active employee gets
            // the red "forbidden" sign, a deactivated one the green person.
            if (c == Activer && activer)
                return e.actif ? icones::icone(icones::interdit, RoleCouleur::erreur)
                               : icones::icone(icones::personne, RoleCouleur::succes);
            return {};
        case Qt::ToolTipRole:
            if (c == Modifier && modifier) return QStringLiteral("Modifier");
            if (c == Activer && activer) return motActivation(e);
            return {};
        case Qt::ForegroundRole:
            // Greys the data columns of a deactivated employee. The comparison relies on Modifier
            // being the first action column in the enum.
            if (!e.actif && c < Modifier) return AppTheme::couleur(RoleCouleur::inactif);
            return {};
        case Qt::TextAlignmentRole:
            if (c == Salaire || c == Primes || c == Indemnites) return int(Qt::AlignRight | Qt::AlignVCenter);
            if (c >= Modifier) return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant EmployesModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    // Amount headings are right-aligned like their cells. The range test holds only while Salaire,
    // Primes and Indemnites stay side by side in the enum.
    if (role == Qt::TextAlignmentRole)
        return section >= Salaire && section <= Indemnites ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                           : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    static const QStringList titres{"Nom complet", "Poste",  "Téléphone",  "Adresse", "Embauche",
                                    "Salaire",     "Primes", "Indemnités", "",        ""};
    // The titles follow the enum's order, with two empty ones for the action columns; value()
    // gives an empty string for a section outside the list.
    return titres.value(section);
}

EmployesScreen::EmployesScreen(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                               QWidget* parent)
    : QWidget(parent),
      db_(db),
      session_(session),
      horloge_(horloge),
      service_(db, session),
      paramsService_(db, session) {
    setObjectName(QStringLiteral("EmployesScreen"));
    construire();
    _charger();
}

// Creates the widgets once, from top to bottom, and ends by filling them with the still empty
// list. remplirPostes and afficher come last because they use the drop-down, the failure notice,
// the pages and the model.
void EmployesScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    BarreTitre titre = barreTitre(this, icones::badge, QStringLiteral("Salariés"));
    titre.titre->setAlignment(Qt::AlignCenter);
    auto* rafraichir = miseenpage::bouton(
        QString(), {.nom = QStringLiteral("rafraichirEmployes"), .variante = "texte", .glyphe = icones::actualiser},
        titre.barre);
    rafraichir->setToolTip(QStringLiteral("Actualiser"));
    connect(rafraichir, &QPushButton::clicked, this, [this] { _charger(); });
    titre.disposition->addWidget(rafraichir);
    v->addWidget(titre.barre);

    auto* contenu = new QWidget(this);
    auto* c = new QVBoxLayout(contenu);
    c->setContentsMargins(16, 10, 16, 12);
    c->setSpacing(8);
    v->addWidget(contenu, 1);

    // One row that scrolls sideways on a narrow window.
    auto* defile = miseenpage::zoneDefilante(nullptr, contenu, Qt::ScrollBarAsNeeded);
    defile->setObjectName(QStringLiteral("filtresEmployes"));
    defile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* barre = new QWidget(defile);
    auto* h = new QHBoxLayout(barre);
    h->setContentsMargins(0, 0, 0, 4);
    h->setSpacing(10);
    champRecherche_ = new QLineEdit(barre);
    champRecherche_->setObjectName(QStringLiteral("rechercheEmployes"));
    champRecherche_->setPlaceholderText(QStringLiteral("Rechercher un nom…"));
    champRecherche_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texte; }),
                               QLineEdit::LeadingPosition);
    champRecherche_->setMinimumWidth(220);
    // textEdited fires for typing but not for setText, so definirRecherche can write into the
    // field without being called back.
    connect(champRecherche_, &QLineEdit::textEdited, this, &EmployesScreen::definirRecherche);
    h->addWidget(champRecherche_);
    poste_ = new QComboBox(barre);
    poste_->setObjectName(QStringLiteral("filtrePosteEmployes"));
    poste_->setMinimumWidth(170);
    // activated reports only a user's choice, so refilling the drop-down does not come through
    // here. The first item carries an invalid value, which becomes "no filter".
    connect(poste_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = poste_->itemData(i);
        definirPoste(d.isValid() ? std::optional<QString>(d.toString()) : std::nullopt);
    });
    h->addWidget(poste_);
    inactifs_ = new QCheckBox(QStringLiteral("Voir aussi les employés désactivés"), barre);
    inactifs_->setObjectName(QStringLiteral("voirInactifs"));
    connect(inactifs_, &QCheckBox::toggled, this, &EmployesScreen::definirInactifs);
    h->addWidget(inactifs_);
    h->addStretch(1);
    // The right is tested once, while building: without it the button is never created and
    // nouveau_ stays null.
    if (session_.hasSousAccess(codeDroit(Droit::salariesCreer))) {
        nouveau_ = miseenpage::bouton(
            QStringLiteral("Nouveau salarié"),
            {.nom = QStringLiteral("nouveauSalarie"), .variante = "rempli", .glyphe = icones::compte}, barre);
        connect(nouveau_, &QPushButton::clicked, this, [this] { _ouvrirDialog(); });
        h->addWidget(nouveau_);
    }
    defile->setWidget(barre);
    // Measured once the controls are in the row, since the size hint depends on them; vertical
    // scrolling is off, so the height has to hold the whole row.
    defile->setFixedHeight(barre->sizeHint().height() + 14);
    c->addWidget(defile);
    echec_ = new listeperiode::EchecLecture(contenu, QStringLiteral("les salariés"), [this] { _charger(); });
    c->addWidget(echec_, 0, Qt::AlignTop);

    pile_ = new QStackedWidget(contenu);
    auto* attente = new QLabel(QStringLiteral("Chargement..."), pile_);
    attente->setAlignment(Qt::AlignCenter);
    auto* vide = new QLabel(QStringLiteral("Aucun salarié ne correspond"), pile_);
    vide->setObjectName(QStringLiteral("videEmployes"));
    vide->setAlignment(Qt::AlignCenter);
    apparence::ton(vide, apparence::Ton::secondaire);
    table_ = new QTableView(pile_);
    personnelui::preparerTable(table_, QStringLiteral("tableEmployes"));
    modele_ = new EmployesModele(session_, table_);
    table_->setModel(modele_);
    // A click in the last column toggles the employee; one in another column, data cells included,
    // opens the edit dialog. The early return keeps a user without the activation right from
    // landing in the edit dialog instead.
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (!i.isValid()) return;
        // Taken as a copy, because a reload replaces the model's rows while a dialog may still be
        // using this employee.
        const Employe e = modele_->employe(i.row());
        if (i.column() == EmployesModele::Activer) {
            if (session_.hasSousAccess(codeDroit(Droit::salariesActiver))) _basculerActif(e);
            return;
        }
        if (session_.hasSousAccess(codeDroit(Droit::salariesModifier))) _ouvrirDialog(e);
    });
    // The order of insertion gives the page numbers afficher uses: 0 waiting, 1 empty, 2 table.
    pile_->addWidget(attente);
    pile_->addWidget(vide);
    pile_->addWidget(table_);
    c->addWidget(pile_, 1);
    remplirPostes();
    afficher();
}

// Shares the width between the eight data columns by weight, the weights adding up to 20, after
// setting aside two action columns of 40 and a margin of 12. A viewport of 1092 leaves 1000: the
// name gets 250, the address 150 and each other data column 100. Below 692 the shared width stays
// at 600, so the columns can be wider than the viewport. A new data column needs its own weight
// and a new total.
void EmployesScreen::disposer() {
    auto* h = table_->horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Fixed);
    static const int poids[] = {5, 2, 2, 3, 2, 2, 2, 2};
    const int actions = 40;
    const int libre = std::max(600, table_->viewport()->width() - 2 * actions - 12);
    for (int col = 0; col < EmployesModele::Modifier; ++col) h->resizeSection(col, libre * poids[col] / 20);
    h->resizeSection(EmployesModele::Modifier, actions);
    h->resizeSection(EmployesModele::Activer, actions);
}

void EmployesScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

QList<Employe> EmployesScreen::_employesFiltres() const { return employesFiltres(employes_, recherche_, filtrePoste_); }

// Titles come from the whole loaded list rather than the filtered rows, so choosing one leaves the
// others on offer.
QStringList EmployesScreen::_postesDisponibles() const { return postesDisponibles(employes_); }

void EmployesScreen::remplirPostes() {
    // Clearing and refilling moves the current index; the signals stay blocked until the function
    // returns, so this does not pass for a choice.
    const QSignalBlocker b(poste_);
    poste_->clear();
    poste_->addItem(QStringLiteral("Tous les postes"), QVariant());
    for (const QString& p : _postesDisponibles()) poste_->addItem(p, p);
    // A chosen title no longer among the loaded employees stays in force, shown as it is.
    if (filtrePoste_ && poste_->findData(*filtrePoste_) < 0) poste_->addItem(*filtrePoste_, *filtrePoste_);
    // findData cannot fail here, since a missing title has just been added; index 0 is "Tous les
    // postes".
    poste_->setCurrentIndex(filtrePoste_ ? poste_->findData(*filtrePoste_) : 0);
}

void EmployesScreen::afficher() {
    const QList<Employe> l = _employesFiltres();
    modele_->definir(l);
    // Waiting wins over the rows, so a reload hides the old ones until it ends. The empty page
    // also appears when employees are loaded but none passes the filters.
    pile_->setCurrentIndex(chargement_ ? 0 : (l.isEmpty() ? 1 : 2));
    // Never read: no "Aucun salarié ne correspond" under the sentence.
    pile_->setVisible(chargement_ || !echec_->masque(employes_.isEmpty()));
    disposer();
}

// Starts a read and returns at once; the rows change when the result comes back.
void EmployesScreen::_charger() {
    chargement_ = true;
    afficher();
    // The task works on copies of the service and of the flag, so it does not touch the screen's
    // members while the user goes on clicking. An unticked box gives actifs = true, which asks for
    // active employees only.
    const EmployesService s = service_;
    const bool actifs = !afficherInactifs_;
    tache::lancer(
        this, [s, actifs] { return s.getEmployes(actifs); },
        [this](tache::Issue<QList<Employe>> r) {
            // A failed read keeps the employees shown and says so.
            if (echec_->lu(r)) employes_ = *r;
            // Cleared before afficher, which would otherwise stay on the waiting page. The counter
            // below moves on for failed reads too, so it tells that a load ended, not that it
            // succeeded.
            chargement_ = false;
            ++termines_;
            remplirPostes();
            afficher();
        });
}

void EmployesScreen::definirRecherche(const QString& t) {
    recherche_ = t;
    // Serves callers that set the search from code. While the user types, the texts are already
    // equal, and skipping setText leaves the cursor where it is.
    if (champRecherche_->text() != t) champRecherche_->setText(t);
    afficher();
}

void EmployesScreen::definirPoste(const std::optional<QString>& p) {
    filtrePoste_ = p;
    // Brings the drop-down in line when the filter was set from code, and drops a title that was
    // kept only because it was the chosen one.
    remplirPostes();
    afficher();
}

void EmployesScreen::definirInactifs(bool oui) {
    afficherInactifs_ = oui;
    if (inactifs_->isChecked() != oui) {
        // toggled also fires for changes made by code; unblocked, setChecked would call this
        // method again and start a second load.
        const QSignalBlocker b(inactifs_);
        inactifs_->setChecked(oui);
    }
    // Deactivated employees are left out of the read while the box is unticked, so showing them
    // takes a new read, not just a filter.
    _charger();
}

void EmployesScreen::_basculerActif(const Employe& e) {
    const QString mot = motActivation(e);
    // The identifier and the state are copied, as the answer arrives after this method has
    // returned. The state seen at the click decides the write: an active employee is sent with
    // false, a deactivated one with true.
    const qint64 id = e.id;
    const bool etaitActif = e.actif;
    DialogueSuperpose* d = confirmer(this, {mot, questionActivation(e), mot}, [this, id, etaitActif](bool oui) {
        if (!oui) return;
        const EmployesService s = service_;
        tache::lancer(
            this, [s, id, etaitActif] { s.desactiverEmploye(id, !etaitActif); },
            [this, etaitActif](tache::Issue<std::monostate> r) {
                if (r.ok())
                    BarreMessage::succes(
                        this, etaitActif ? QStringLiteral("Employé désactivé") : QStringLiteral("Employé réactivé"));
                // Reloads whether or not the write succeeded, so the row shows the stored state.
                _charger();
            });
    });
    d->setObjectName(QStringLiteral("confirmationActivation"));
    // "Réactiver" is a good outcome: its button is green.
    if (!etaitActif)
        if (auto* oui = d->findChild<QPushButton*>(QStringLiteral("actionConfirmer")))
            apparence::proprieteStyle(oui, "variante", QStringLiteral("succes"));
}

// Without an employee the dialog is for a new one. The day is read from the clock at each opening,
// so a screen left open past midnight passes the new date. Saving closes the dialog before the
// list reloads.
DialogEmploye* EmployesScreen::_ouvrirDialog(const std::optional<Employe>& employe) {
    auto* d = new DialogEmploye(this, service_, paramsService_, employe, session_.userId(), horloge_.aujourdhui());
    connect(d, &DialogEmploye::enregistre, this, [this, d] {
        d->fermer(1);
        _charger();
    });
    d->ouvrir();
    return d;
}
