/*
 * Builds the frame shared by the personnel list screens: a title bar with a refresh button, a
 * filter bar, a stack of pages around the table, and a footer with the count and totals.
 * construireCadre has to run first, since the methods adding drop-downs, buttons and totals insert
 * into the layouts it creates. A date picked in the bar goes to the screen through surDu or surAu,
 * and poserBorne writes a bound back to the bar. When a load ends, termine or termineEnEchec
 * records the outcome, and montrer then reads it to choose the page and refresh the totals.
 */
#include "screens/personnel/ecran_liste_personnel.h"

#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "screens/personnel/personnel_ui.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace personnelecran {

// These colours are asked of the theme at each call instead of being stored, so no copy of an
// earlier colour is kept here.
QColor couleurCaisse() { return AppTheme::couleur(RoleCouleur::erreur); }
QColor couleurComptable() { return AppTheme::couleur(RoleCouleur::avertissement); }
QColor couleurSalaire() { return AppTheme::couleur(RoleCouleur::texteSecondaire); }
QColor couleurRembourse() { return AppTheme::couleur(RoleCouleur::succes); }

// Works on a copy and changes only the opacity, to 10 %, so the cell's background shows through
// and the colour passed in keeps its own alpha.
QColor teinte(const QColor& c) {
    QColor t = c;
    t.setAlphaF(0.10);
    return t;
}

// Answers the icon and tooltip roles; the other roles get an invalid QVariant, which a Qt view
// treats as nothing to show. A forbidden action looks blank, but its cell can still be clicked, so
// the click handler has to check the permission again.
QVariant celluleAction(int role, icones::Glyphe g, const QColor& couleur, const QString& infobulle, bool permise) {
    if (!permise) return {};
    if (role == Qt::DecorationRole) return icones::icone(g, couleur);
    if (role == Qt::ToolTipRole) return infobulle;
    return {};
}

QVariant celluleImprimer(int role, const QString& infobulle) {
    return celluleAction(role, icones::imprimante, AppTheme::couleur(RoleCouleur::accent), infobulle);
}

QVariant celluleModifier(int role, bool permise) {
    return celluleAction(role, icones::crayon, AppTheme::couleur(RoleCouleur::accent), QStringLiteral("Modifier"),
                         permise);
}

QVariant celluleAnnuler(int role, bool permise) {
    return celluleAction(role, icones::annuler, AppTheme::couleur(RoleCouleur::erreur), QStringLiteral("Annuler"),
                         permise);
}

}  // namespace personnelecran

// Only stores what it is given. The widgets wait for construireCadre, which lets a derived class
// prepare its model and set suffixe_ or jusquAujourdhui_ first.
EcranListePersonnel::EcranListePersonnel(const QString& nom, icones::Glyphe g, const QString& titre,
                                         const QString& texteVide, DatabaseService& db,
                                         const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                                         const Horloge& horloge, QWidget* parent)
    : QWidget(parent),
      db_(db),
      session_(session),
      imprimante_(imprimante),
      horloge_(horloge),
      nom_(nom),
      titre_(titre),
      texteVide_(texteVide),
      glyphe_(g) {
    setObjectName(nom);
}

// Call it once per screen, as it installs the screen's layout. `poids` has one weight per data
// column and `actions` counts the icon columns that follow them, so the model needs poids.size() +
// actions columns in that order. The view does not take ownership of the model.
void EcranListePersonnel::construireCadre(QAbstractTableModel* modele, QList<int> poids, int actions,
                                          const QDateTime& du, const QDateTime& au) {
    poids_ = std::move(poids);
    actions_ = actions;
    // Replaces the name used for the child widgets below ("table", "vide", "pied" and so on),
    // while the screen itself keeps the object name given in the constructor.
    if (!suffixe_.isEmpty()) nom_ = suffixe_;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    BarreTitre titre = barreTitre(this, glyphe_, titre_);
    titre.titre->setAlignment(Qt::AlignCenter);
    auto* rafraichir = miseenpage::bouton(
        QString(), {.nom = QStringLiteral("rafraichir") + nom_, .variante = "texte", .glyphe = icones::actualiser},
        titre.barre);
    connect(rafraichir, &QPushButton::clicked, this, [this] { _charger(); });
    titre.disposition->addWidget(rafraichir);
    v->addWidget(titre.barre);

    auto* contenu = new QWidget(this);
    auto* c = new QVBoxLayout(contenu);
    c->setContentsMargins(16, 10, 16, 12);
    c->setSpacing(8);
    v->addWidget(contenu, 1);

    auto* defile = miseenpage::zoneDefilante(nullptr, contenu, Qt::ScrollBarAsNeeded);
    defile->setObjectName(QStringLiteral("filtres") + nom_);
    // The area's height is fixed to its content further down, so there is nothing to scroll
    // vertically.
    defile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* barre = new QWidget(defile);
    filtres_ = new QHBoxLayout(barre);
    filtres_->setContentsMargins(0, 0, 0, 4);
    filtres_->setSpacing(10);
    periode_ = new BarrePeriode(du.date(), au.date(), barre);
    if (jusquAujourdhui_) periode_->definirDernierJour(horloge_.aujourdhui());
    // The filter bar scrolls sideways when narrow: the two dates stay on its one row.
    periode_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Each end tells its own change: the screens keep the other end as it stands.
    connect(periode_->champDu(), &ChampDate::choisie, this, [this](const QDate& d) {
        // The callback is tested when the date is picked, not when the connection is made, so a
        // screen may set surDu after this method has returned.
        if (surDu) surDu(QDateTime(d, QTime(0, 0)));
    });
    connect(periode_->champAu(), &ChampDate::choisie, this, [this](const QDate& d) {
        // The end is also passed as midnight at the start of its day: picking 31 January gives 31
        // January 00:00. Covering the whole of that day is up to the code that receives it.
        if (surAu) surAu(QDateTime(d, QTime(0, 0)));
    });
    filtres_->addWidget(periode_, 0, Qt::AlignBottom);
    auto* filtrer = miseenpage::bouton(
        QStringLiteral("Filtrer"),
        {.nom = QStringLiteral("filtrer") + nom_, .variante = "contour", .glyphe = icones::loupe}, barre);
    // poserBorne moves a bound without loading anything, so a screen that handles its dates
    // through it gets the rows of the new period from this button or from the refresh one.
    connect(filtrer, &QPushButton::clicked, this, [this] { _charger(); });
    filtres_->addWidget(filtrer, 0, Qt::AlignBottom);
    // Splits the bar: drop-downs are inserted by position before this stretch, and buttons are
    // appended after it, at the right end.
    filtres_->addStretch(1);
    defile->setWidget(barre);
    // The extra 14 pixels leave space under the row; ajouterBouton repeats the same sum and must
    // stay in line with it.
    defile->setFixedHeight(barre->sizeHint().height() + 14);
    c->addWidget(defile);

    pile_ = new QStackedWidget(contenu);
    auto* attente = new QLabel(QStringLiteral("Chargement..."), pile_);
    attente->setAlignment(Qt::AlignCenter);
    auto* vide = new QLabel(texteVide_, pile_);
    vide->setObjectName(QStringLiteral("vide") + nom_);
    vide->setAlignment(Qt::AlignCenter);
    apparence::ton(vide, apparence::Ton::secondaire);
    table_ = new QTableView(pile_);
    personnelui::preparerTable(table_, QStringLiteral("table") + nom_);
    table_->setModel(modele);
    echec_ = new QLabel(pile_);
    echec_->setObjectName(QStringLiteral("echec") + nom_);
    echec_->setAlignment(Qt::AlignCenter);
    echec_->setWordWrap(true);
    apparence::ton(echec_, apparence::Ton::erreur);
    // The order of these four calls fixes the page numbers: 0 waiting, 1 empty, 2 table, 3
    // failure. montrer, afficheVide and afficheEchec use the numbers directly, so a page inserted
    // in between would shift them.
    pile_->addWidget(attente);
    pile_->addWidget(vide);
    pile_->addWidget(table_);
    pile_->addWidget(echec_);
    c->addWidget(pile_, 1);

    auto* pied = new QWidget(contenu);
    pied->setObjectName(QStringLiteral("pied") + nom_);
    pied_ = new QHBoxLayout(pied);
    pied_->setContentsMargins(4, 6, 4, 0);
    pied_->setSpacing(24);
    nombre_ = new QLabel(pied);
    nombre_->setObjectName(QStringLiteral("nombre") + nom_);
    apparence::ton(nombre_, apparence::Ton::secondaire);
    pied_->addWidget(nombre_);
    // Keeps the count at the left, while the totals added later line up at the right.
    pied_->addStretch(1);
    c->addWidget(pied);
}

QComboBox* EcranListePersonnel::ajouterChoix(const QString& nom, int largeurMin,
                                             std::function<void(const QVariant&)> choisi) {
    auto* choix = new QComboBox(filtres_->parentWidget());
    choix->setObjectName(nom);
    choix->setMinimumWidth(largeurMin);
    // activated fires on a user's choice only, so filling the list or moving it with placer does
    // not call `choisi` back and cannot start a loop.
    connect(choix, &QComboBox::activated, this, [choix, choisi](int i) { choisi(choix->itemData(i)); });
    // The position advances with each call, so the drop-downs stand in the order in which the
    // screen adds them.
    filtres_->insertWidget(positionChoix_++, choix, 0, Qt::AlignBottom);
    return choix;
}

QComboBox* EcranListePersonnel::ajouterChoixTexte(const QString& nom, int largeurMin,
                                                  std::function<void(const std::optional<QString>&)> choisi) {
    return ajouterChoix(nom, largeurMin, [choisi = std::move(choisi)](const QVariant& v) {
        // Only an entry without data means "no filter". An empty string is valid data and reaches
        // the screen as a real value.
        choisi(v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt);
    });
}

QComboBox* EcranListePersonnel::ajouterChoixEmploye(const QString& nom,
                                                    std::function<void(std::optional<qint64>)> choisi) {
    return ajouterChoix(nom, 180, [choisi = std::move(choisi)](const QVariant& v) {
        // The same rule for ids: 0 would still be a filter, and only the entry without data gives
        // nullopt.
        choisi(v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt);
    });
}

void EcranListePersonnel::remplirChoixEmployes(QComboBox* c, const QList<Employe>& employes,
                                               std::optional<qint64> choisi) {
    // clear and addItem move the current index; the blocker keeps these passing changes from being
    // signalled while the list is rebuilt.
    const QSignalBlocker b(c);
    c->clear();
    c->addItem(QStringLiteral("Tous les salariés"), QVariant());
    for (const Employe& e : employes) c->addItem(e.nomComplet(), e.id);
    placer(c, choisi ? QVariant(*choisi) : QVariant());
}

// Nothing happens on "Non". On "Oui", `annuler` goes to tache::lancer: a failure shows its message
// and leaves the rows alone, and a success shows `texteSucces` and reloads. `annuler` runs after
// this method has returned, so it must hold what it needs by value and not refer to the caller's
// local variables.
void EcranListePersonnel::annulerApresConfirmation(const QString& titre, const QString& question,
                                                   const QString& nomDialogue,
                                                   std::function<ResultatAnnulation()> annuler,
                                                   const QString& texteSucces) {
    DialogueSuperpose* d =
        confirmer(this, {titre, question, QStringLiteral("Oui, annuler"), QStringLiteral("Non")},
                  [this, annuler = std::move(annuler), texteSucces](bool oui) {
                      if (!oui) return;
                      tache::lancer(this, annuler, [this, texteSucces](tache::Issue<ResultatAnnulation> r) {
                          if (const auto echec = tache::echecResultat(r, QStringLiteral("Impossible d'annuler")))
                              return void(BarreMessage::erreur(this, *echec));
                          BarreMessage::succes(this, texteSucces);
                          _charger();
                      });
                  });
    // confirmer returns without waiting for the answer, so the dialog can still be named here and
    // announced to listeners while it is open.
    d->setObjectName(nomDialogue);
    emit dialogOuvert(d);
}

// Passes on clicks in every column, icons included; the caller compares the column to know which
// action was meant. Each call adds a handler and replaces none, so a second call would make one
// click run both.
void EcranListePersonnel::surClic(std::function<void(int, int)> clic) {
    connect(table_, &QTableView::clicked, this, [clic = std::move(clic)](const QModelIndex& i) {
        if (i.isValid()) clic(i.row(), i.column());
    });
}

// Returns null when the user lacks the right, and no button exists then; whoever keeps the pointer
// must test it.
QPushButton* EcranListePersonnel::ajouterNouveau(bool permis, const QString& texte, const QString& nom,
                                                 std::function<void()> ouvrir) {
    if (!permis) return nullptr;
    auto* b = miseenpage::bouton(texte, {.nom = nom, .variante = "rempli", .glyphe = icones::plus}, this);
    connect(b, &QPushButton::clicked, this, [ouvrir = std::move(ouvrir)] { ouvrir(); });
    ajouterBouton(b);
    return b;
}

// Appends without clearing, so a second call adds to the first. On an empty drop-down, Qt selects
// the first entry added, which is why an "all" entry is put first.
void EcranListePersonnel::ajouterOptions(QComboBox* c, const QList<std::pair<QString, QVariant>>& options) {
    for (const auto& [libelle, valeur] : options) c->addItem(libelle, valeur);
}

void EcranListePersonnel::ajouterBouton(QPushButton* b) {
    b->setParent(filtres_->parentWidget());
    filtres_->addWidget(b, 0, Qt::AlignBottom);
    // A QScrollArea places its widget inside a viewport, hence the steps up: the filter row's
    // widget, then the viewport, then the area itself.
    auto* defile = qobject_cast<QScrollArea*>(filtres_->parentWidget()->parentWidget()->parentWidget());
    // The new button may be taller than what the row held when its height was fixed, so the height
    // is worked out again.
    if (defile) defile->setFixedHeight(filtres_->parentWidget()->sizeHint().height() + 14);
}

// The label stays empty until montrer calls `valeur`, which is kept and called again at each
// display. The function should therefore read the screen's current state, and whatever it captures
// must live as long as the screen.
QLabel* EcranListePersonnel::ajouterTotal(const QString& libelle, const QString& nom, int taille, apparence::Ton ton,
                                          std::function<QString()> valeur) {
    auto* w = new QWidget(pied_->parentWidget());
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto* t = new QLabel(libelle, w);
    t->setAlignment(Qt::AlignRight);
    apparence::texte(t, 11);
    apparence::ton(t, apparence::Ton::secondaire);
    auto* texte = new QLabel(w);
    texte->setObjectName(nom);
    texte->setAlignment(Qt::AlignRight);
    apparence::texte(texte, taille, 700);
    apparence::ton(texte, ton);
    l->addWidget(t);
    l->addWidget(texte);
    pied_->addWidget(w);
    totaux_.append({texte, std::move(valeur)});
    return texte;
}

// Stores the bound, then moves the bar's matching end. Any field other than the start one is taken
// for the end, and no load is started.
void EcranListePersonnel::poserBorne(QDate& borne, ChampDate* champ, const QDate& valeur) {
    borne = valeur;
    // Through the bar, so that it holds the day its field shows.
    if (champ == periode_->champDu())
        periode_->definirDu(valeur);
    else
        periode_->definirAu(valeur);
}

void EcranListePersonnel::poserBorne(QDateTime& borne, ChampDate* champ, const QDateTime& valeur) {
    borne = valeur;
    // A throwaway day for the other overload, called only to move the bar. With 31 January 14:30,
    // `borne` keeps the time and the bar receives 31 January.
    QDate jour;
    poserBorne(jour, champ, valeur.date());
}

ChampDate* EcranListePersonnel::champDu() const { return periode_->champDu(); }

ChampDate* EcranListePersonnel::champAu() const { return periode_->champAu(); }

void EcranListePersonnel::imprimer(const QString& titre, impressionpersonnel::Fabrique fabrique) {
    impressionpersonnel::choisir(this, db_, imprimante_, titre, std::move(fabrique));
}

// The null test lets this be asked before construireCadre has run; the answer is then no.
bool EcranListePersonnel::afficheVide() const { return pile_ && pile_->currentIndex() == 1; }

bool EcranListePersonnel::afficheEchec() const { return pile_ && pile_->currentIndex() == 3; }

// Clears the failure of an earlier load, so it has to come before montrer; otherwise an empty list
// would still show the old error.
void EcranListePersonnel::termine() {
    enEchec_ = false;
    ++termines_;
}

// The text goes both to the failure page and to the message bar. The page appears only if the list
// has no rows; when older rows remain on screen, the message bar alone tells of the failure. The
// count of finished loads rises here as in termine, so it tells that a load ended and not that it
// succeeded.
void EcranListePersonnel::termineEnEchec(const QString& texte) {
    enEchec_ = true;
    echec_->setText(texte);
    BarreMessage::erreur(this, texte);
    ++termines_;
}

// Call it after the state and the load's outcome are up to date, since it reads both. The totals
// are recomputed each time, even while loading.
void EcranListePersonnel::montrer(bool chargement, bool vide, const QString& nombre) {
    nombre_->setText(nombre);
    for (const auto& [label, valeur] : totaux_) label->setText(valeur());
    // Counts and totals of a list that could not be read would claim it holds nothing.
    const bool echec = !chargement && vide && enEchec_;
    // Loading wins over everything, then failure over empty. With no load running, no rows and
    // enEchec_ set, page 3 shows; with rows present the same failure gives page 2, and the table
    // stays visible.
    pile_->setCurrentIndex(chargement ? 0 : (echec ? 3 : (vide ? 1 : 2)));
    pied_->parentWidget()->setVisible(!echec);
    // The widths are set again because the rows, and with them the visible part of the table, may
    // have changed.
    disposer();
}

// Selects the entry holding `v` without signalling it. An invalid value selects the first entry,
// and so does a value not in the list: findData gives -1, which max raises to 0.
void EcranListePersonnel::placer(QComboBox* c, const QVariant& v) {
    const QSignalBlocker b(c);
    c->setCurrentIndex(v.isValid() ? std::max(0, c->findData(v)) : 0);
}

// Shares the table's width among the data columns by weight. With 900 pixels free and weights 2, 3
// and 1, the shares are 300, 450 and 150; if the last title is 160 pixels wide in bold, its column
// takes 184 instead.
void EcranListePersonnel::disposer() {
    // A resize can arrive before construireCadre has made the table.
    if (!table_) return;
    auto* h = table_->horizontalHeader();
    // The user cannot drag the columns, but resizeSection still works in this mode.
    h->setSectionResizeMode(QHeaderView::Fixed);
    int somme = 0;
    for (int p : poids_) somme += p;
    const int largeurActions = 40;
    // What remains after 40 pixels per icon column and the margin. It does not go below
    // largeurMinListe_, so in a narrow window the columns overflow and do not shrink further.
    const int libre = std::max(largeurMinListe_, table_->viewport()->width() - actions_ * largeurActions - margeListe_);
    // A column keeps at least its title's width (bold, with the section's padding): its share alone
    // would cut "Mois de prélèvement" on a 1366-wide screen; the list scrolls sideways instead.
    QFont gras = h->font();
    gras.setBold(true);
    const QFontMetrics titres(gras);
    for (int col = 0; col < poids_.size(); ++col) {
        const QString titre = table_->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        h->resizeSection(col,
                         std::max(libre * poids_.at(col) / std::max(1, somme), titres.horizontalAdvance(titre) + 24));
    }
    // The icon columns come right after the weighted ones: with six weights and two actions,
    // columns 6 and 7 get 40 pixels each.
    for (int a = 0; a < actions_; ++a) h->resizeSection(int(poids_.size()) + a, largeurActions);
}

// The widths are computed values, not a stretch mode, so they have to be worked out again whenever
// the screen changes size.
void EcranListePersonnel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}
