/*
 * Finds duplicate rows, removes them table by table, and empties one table or a ticked selection;
 * a session without the support right gets only a lock. The page is redrawn whole by reconstruire
 * from a few members: the last reports and table list, the running flags, the busy tables and the
 * two sets of ticks. Each action changes these members, redraws, hands the work to a task on the
 * shared service, then records the outcome and redraws again. A deletion starts only after a
 * confirmation, and a successful one is followed by a new analysis so that the cards match the
 * data.
 */
#include "screens/donnees/nettoyage_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/donnees/composants_donnees.h"
#include "screens/donnees/sauvegarde_etat.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/commun/droits_session.h"
#include "services/donnees/sauvegarde_service.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks the label up in the service's own list of cleanable tables. A table outside that list,
// which viderTable accepts too, falls back to its raw name, so the dialogs never show an empty
// label.
QString libelleNettoyable(const QString& table) {
    for (const TableNettoyable& t : NettoyageService::tablesNettoyables())
        if (t.table == table) return t.libelle;
    return table;
}

// Both section headings use this button. The caller connects it and sets whether it is enabled,
// because each one follows a different running flag.
QToolButton* boutonRafraichirNettoyage(QWidget* parent, const QString& infobulle, const char* nom) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(nom));
    b->setProperty("variante", "icone");
    b->setToolTip(infobulle);
    b->setIcon(icones::icone(icones::actualiser, [] { return donnees::accent(); }));
    b->setIconSize(QSize(22, 22));
    return b;
}

QLabel* titreSectionNettoyage(const QString& t, QWidget* parent) {
    auto* l = new QLabel(t, parent);
    apparence::texte(l, 17, 700);
    return l;
}

}  // namespace

// The session is kept by reference, so it must outlive the screen. The right is read once into
// acces_, which decides for the screen's whole life whether anything loads and which page is
// drawn.
NettoyageScreen::NettoyageScreen(DatabaseService& db, const SessionUtilisateur& session, SauvegardeService* sauvegarde,
                                 const QString& cle, QWidget* parent)
    : QWidget(parent),
      service_(std::make_shared<NettoyageService>(db, session,
                                                  [sauvegarde]() -> std::optional<QString> {
                                                      // The service takes its safety backup through this
                                                      // closure. Without a backup object it answers
                                                      // nullopt, which stands for no backup at all. The
                                                      // pointer is captured raw and a running task can
                                                      // hold the service longer than the screen lives, so
                                                      // the backup object must outlive both.
                                                      if (!sauvegarde) return std::nullopt;
                                                      return sauvegarde->sauvegarderPourLePoste();
                                                  })),
      session_(session),
      acces_(droits::estSupport(session)) {
    setObjectName(QStringLiteral("NettoyageScreen"));
    setProperty("cle", cle);
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->setSpacing(0);
    auto* barre = new QFrame(this);
    barre->setObjectName(QStringLiteral("barreTitreNettoyage"));
    auto* h = new QHBoxLayout(barre);
    h->setContentsMargins(16, 10, 16, 10);
    auto* ic = new QLabel(barre);
    icones::poser(ic, icones::balai, RoleCouleur::surAccent, 22);
    h->addWidget(ic);
    auto* titre = new QLabel(QStringLiteral("Nettoyage"), barre);
    titre->setObjectName(QStringLiteral("titreBarreNettoyage"));
    h->addWidget(titre, 1);
    racine->addWidget(barre);
    auto* page = new QWidget(this);
    racine->addWidget(page, 1);
    colonne_ = donnees::colonneDefilante(page);
    // The column's parent widget is the page that scrolls, and reconstruire reads it back the same
    // way to parent what it builds. The width is capped here once because a redraw replaces the
    // contents, not this widget.
    colonne_->parentWidget()->setMaximumWidth(860);
    // Both flags start true so that the first drawing shows the waiting indicators before any task
    // has begun. Without access no task will ever run to lower them, hence the reset here.
    if (!acces_) analyseEnCours_ = listeEnCours_ = false;
    reconstruire();
}

NettoyageScreen::~NettoyageScreen() = default;

// Loading waits for the first showing, so a screen that is built but never opened costs no query.
// Later showings, such as coming back to the tab, stop at charge_ and keep the data already read.
void NettoyageScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (charge_ || !acces_) return;
    charge_ = true;
    // The zero delay lets the show event finish before the two loads rebuild the page. Passing
    // this as context cancels the call if the screen is destroyed in between.
    QTimer::singleShot(0, this, [this] {
        analyser();
        chargerTables();
    });
}

void NettoyageScreen::snack(const QString& texte, bool erreur) {
    BarreMessage::afficher(this, texte, erreur ? BarreMessage::Genre::erreur : BarreMessage::Genre::succes, 5000);
}

// Runs on first showing, from the refresh button and after each successful deletion. The flag is
// raised before the redraw, so that the redraw swaps the cards for an indicator and disables the
// button.
void NettoyageScreen::analyser() {
    if (!acces_) return;
    analyseEnCours_ = true;
    reconstruire();
    // The work closure gets its own shared copy of the service and does not touch the screen. The
    // service therefore stays alive until the task ends, even if the screen is closed first.
    std::shared_ptr<NettoyageService> s = service_;
    tache::lancer(
        this, [s] { return s->analyser(); },
        [this](tache::Issue<QList<DoublonRapport>> r) {
            // The flag is lowered on success and on failure alike, otherwise the indicator would
            // stay for good. After a failure rapports_ is untouched, so the redraw brings the
            // former cards back.
            analyseEnCours_ = false;
            if (r.ok())
                rapports_ = *r;
            else
                snack(tache::texteEchec(r, QStringLiteral("Analyse impossible.")), true);
            reconstruire();
        });
}

// Works like analyser but with its own flag, so the two halves of the page load independently and
// a slow analysis does not hold back the table list.
void NettoyageScreen::chargerTables() {
    if (!acces_) return;
    listeEnCours_ = true;
    reconstruire();
    std::shared_ptr<NettoyageService> s = service_;
    tache::lancer(
        this, [s] { return s->listerToutesLesTables(); },
        [this](tache::Issue<QList<TableInfo>> r) {
            listeEnCours_ = false;
            if (r.ok()) {
                tables_ = *r;
                // The selection outlives the list it was made from, so it is matched with the new
                // list before the redraw. The ticks and the count on the emptying button are both
                // drawn from it.
                selection_.garderParmi(tables_);
            } else {
                snack(tache::texteEchec(r, QStringLiteral("Liste des tables impossible.")), true);
            }
            reconstruire();
        });
}

void NettoyageScreen::basculerVidage(const QString& table) {
    // QSet::remove tells whether the table was there, which makes this a toggle in one lookup. On
    // a first call it returns false and the table is inserted; on a second it returns true and the
    // table stays out.
    if (!vidage_.remove(table)) vidage_.insert(table);
    reconstruire();
}

void NettoyageScreen::basculerSelection(const QString& table) {
    selection_.basculer(table);
    reconstruire();
}

void NettoyageScreen::toutCocher() {
    // Uses the list as last loaded: a table created since then is not ticked until chargerTables
    // has run again.
    selection_.toutCocher(tables_);
    reconstruire();
}

void NettoyageScreen::toutDecocher() {
    selection_.vider();
    reconstruire();
}

// Confirms, marks the table busy, then runs the service's cleanup. The two counts can differ: the
// question quotes the excess found by the last analysis, or 0 if no report names the table, while
// the final message gives the number of rows the service says it deleted.
void NettoyageScreen::nettoyerDoublons(const QString& table) {
    qint64 excedent = 0;
    for (const DoublonRapport& r : rapports_)
        if (r.table == table) excedent = r.excedent;
    const QString libelle = libelleNettoyable(table);
    confirmer(this,
              {QStringLiteral("Supprimer les doublons ?"),
               QStringLiteral("%1 ligne(s) en trop seront supprimées dans \"%2\", la ligne la plus ancienne de chaque "
                              "groupe est conservée.")
                   .arg(excedent)
                   .arg(libelle),
               QStringLiteral("Supprimer les doublons")},
              [this, table, libelle](bool oui) {
                  if (!oui) return;
                  // The table must be marked before the redraw, since carte reads this set to show
                  // the indicator and disable the button. That is what keeps a second click from
                  // starting the same cleanup twice.
                  occupees_.insert(table);
                  reconstruire();
                  std::shared_ptr<NettoyageService> s = service_;
                  tache::lancer(
                      this, [s, table] { return s->nettoyerDoublons(table); },
                      [this, table, libelle](tache::Issue<qint64> r) {
                          // The busy mark goes before either branch draws. On success analyser
                          // does the redraw itself; on failure nothing else would, so reconstruire
                          // is called there.
                          occupees_.remove(table);
                          if (r.ok()) {
                              snack(QStringLiteral("%1 ligne(s) supprimée(s) dans \"%2\"").arg(*r).arg(libelle));
                              analyser();
                          } else {
                              snack(tache::texteEchec(r, QStringLiteral("Erreur lors du nettoyage.")), true);
                              reconstruire();
                          }
                      });
              });
}

// Asks for the table's name to be typed before emptying it. Returns the open dialog, or nullptr
// when the session lacks the right. The emptying itself starts later, when the dialog reports how
// it was closed.
DialogueSuperpose* NettoyageScreen::viderTable(const QString& table) {
    // The right is asked of the session again rather than read from acces_, because this method is
    // public and can be reached without the button, and acces_ dates from construction.
    if (!droits::estSupport(session_)) {
        snack(QStringLiteral("Le vidage complet d'une table est réservé au compte de support."), true);
        return nullptr;
    }
    const QString libelle = libelleNettoyable(table);
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 460));
    d->setObjectName(QStringLiteral("dialogueViderTable"));
    d->definirTitre(icones::avertissement, QStringLiteral("Vider entièrement la table ?"), RoleCouleur::erreur);
    d->contenu()->addWidget(donnees::texte(
        QStringLiteral("Cette action supprime DÉFINITIVEMENT toutes les données de \"%1\" (table `%2`), pas "
                       "seulement les doublons. Une sauvegarde de sécurité sera prise automatiquement avant la "
                       "suppression.")
            .arg(libelle, table),
        d->carte(), 14));
    // The effect text is built from a list of tables, here a list of one. An empty text means
    // there is nothing to announce, so no blank red line is added.
    if (const QString effet = donnees::effetSurLesCaisses({table}); !effet.isEmpty()) {
        QLabel* l = donnees::texte(effet, d->carte(), 14, apparence::Ton::erreur);
        l->setObjectName(QStringLiteral("effetSurLesCaisses"));
        d->contenu()->addWidget(l);
    }
    d->contenu()->addWidget(donnees::texte(QStringLiteral("Tape le nom exact de la table pour confirmer :"), d->carte(),
                                           13, apparence::Ton::secondaire));
    auto* champ = new QLineEdit(d->carte());
    champ->setObjectName(QStringLiteral("nomTableConfirmation"));
    champ->setPlaceholderText(table);
    d->contenu()->addWidget(champ);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setProperty("variante", "contour");
    auto* vider = new QPushButton(QStringLiteral("Vider la table"), d->carte());
    vider->setObjectName(QStringLiteral("confirmerVidage"));
    vider->setProperty("variante", "danger");
    // Must start disabled: textChanged fires only when the text changes, so nothing would disable
    // the button in a freshly opened dialog. The placeholder shows the expected name but is not
    // text, so it does not count as typed.
    vider->setEnabled(false);
    connect(champ, &QLineEdit::textChanged, vider,
            [vider, table](const QString& t) { vider->setEnabled(donnees::nomTableConfirme(t, table)); });
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    connect(vider, &QPushButton::clicked, d, [d] { d->fermer(1); });
    d->ajouterAction(annuler);
    d->ajouterAction(vider);
    // Both buttons close the dialog, with 0 for cancel and 1 for confirm, and the decision is
    // taken here alone. A closing with some value other than 1 leaves the data as it is.
    connect(d, &DialogueSuperpose::ferme, this, [this, table, libelle](int r) {
        if (r == 1) lancerVidageTable(table, libelle);
    });
    d->ouvrir();
    champ->setFocus();
    return d;
}

// Reached only through the confirmation in viderTable. The service's call covers the backup as
// well as the deletion, which is why the first message speaks of the backup while a single task
// runs.
void NettoyageScreen::lancerVidageTable(const QString& table, const QString& libelle) {
    occupees_.insert(table);
    reconstruire();
    snack(QStringLiteral("Sauvegarde de sécurité en cours…"));
    std::shared_ptr<NettoyageService> s = service_;
    tache::lancer(
        this, [s, table] { return s->viderTable(table); },
        [this, table, libelle](tache::Issue<Vidage> r) {
            occupees_.remove(table);
            if (r.ok()) {
                // The count fills %1 first, which leaves %2 and %3 for the two-argument call. That
                // call replaces both in one pass, so a percent sign in the label or the file name
                // is not taken for a placeholder.
                snack(QStringLiteral("%1 ligne(s) supprimée(s) dans \"%2\". Sauvegarde de sécurité : %3")
                          .arg(r->total())
                          .arg(libelle, donnees::nomFichier(r->sauvegarde)));
                analyser();
                return;
            }
            // A refusal (no backup, no right) in its own words; any other failure in the screen's.
            snack(tache::texteEchec(r, QStringLiteral("Erreur lors du vidage.")), true);
            reconstruire();
        });
}

// Same course as viderTable for several tables, with a ticked acknowledgement in place of the
// typed name. Returns nullptr, without a message, when nothing is selected, and with one when the
// right is missing.
DialogueSuperpose* NettoyageScreen::viderSelection() {
    if (selection_.vide()) return nullptr;
    if (!droits::estSupport(session_)) {
        snack(QStringLiteral("Le vidage de tables est réservé au compte de support."), true);
        return nullptr;
    }
    // This copy is what the dialog lists and what the closing handler passes on. The tables
    // emptied are thus exactly those the user was shown, whatever happens to selection_ meanwhile.
    const QStringList noms = selection_.triee();
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 460));
    d->setObjectName(QStringLiteral("dialogueViderSelection"));
    d->definirTitre(icones::avertissement, QStringLiteral("Vider %1 table(s) sélectionnée(s) ?").arg(noms.size()),
                    RoleCouleur::erreur);
    d->contenu()->addWidget(donnees::texte(QStringLiteral("Les %1 table(s) suivante(s) seront vidées DÉFINITIVEMENT. "
                                                          "Une sauvegarde de sécurité sera prise automatiquement avant "
                                                          "la suppression.")
                                               .arg(noms.size()),
                                           d->carte(), 14));
    if (const QString effet = donnees::effetSurLesCaisses(noms); !effet.isEmpty()) {
        QLabel* l = donnees::texte(effet, d->carte(), 14, apparence::Ton::erreur);
        l->setObjectName(QStringLiteral("effetSurLesCaisses"));
        d->contenu()->addWidget(l);
    }
    auto* liste = new QWidget;
    auto* v = new QVBoxLayout(liste);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(2);
    for (const QString& n : noms) {
        auto* l = new QLabel(QStringLiteral("• ") + n, liste);
        l->setObjectName(QStringLiteral("nomTable"));
        v->addWidget(l);
    }
    auto* defile = miseenpage::zoneDefilante(liste, d->carte());
    defile->setObjectName(QStringLiteral("listeSelection"));
    // A long selection scrolls inside this height instead of stretching the dialog and pushing the
    // acknowledgement and the buttons away.
    defile->setMaximumHeight(160);
    d->contenu()->addWidget(defile);
    auto* accord = new QCheckBox(
        QStringLiteral("Je comprends que toutes les données de ces tables seront supprimées définitivement."),
        d->carte());
    accord->setObjectName(QStringLiteral("accordVidage"));
    d->contenu()->addWidget(accord);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), d->carte());
    annuler->setProperty("variante", "contour");
    auto* vider = new QPushButton(QStringLiteral("Vider la sélection"), d->carte());
    vider->setObjectName(QStringLiteral("confirmerVidage"));
    vider->setProperty("variante", "danger");
    vider->setEnabled(false);
    // The box drives the button both ways: unticking it disables the button again.
    connect(accord, &QCheckBox::toggled, vider, &QPushButton::setEnabled);
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    connect(vider, &QPushButton::clicked, d, [d] { d->fermer(1); });
    d->ajouterAction(annuler);
    d->ajouterAction(vider);
    connect(d, &DialogueSuperpose::ferme, this, [this, noms](int r) {
        if (r == 1) lancerVidageSelection(noms);
    });
    d->ouvrir();
    return d;
}

// Uses one flag for the whole batch instead of marking each table in occupees_. The flag disables
// the selection button, while the cards above keep their own state.
void NettoyageScreen::lancerVidageSelection(const QStringList& noms) {
    selectionEnCours_ = true;
    reconstruire();
    snack(QStringLiteral("Sauvegarde de sécurité en cours…"));
    std::shared_ptr<NettoyageService> s = service_;
    tache::lancer(
        this, [s, noms] { return s->viderTables(noms); },
        [this](tache::Issue<Vidage> r) {
            selectionEnCours_ = false;
            if (r.ok()) {
                QString t =
                    QStringLiteral("%1 ligne(s) supprimée(s) sur %2 table(s).").arg(r->total()).arg(r->lignes.size());
                // The result may carry no backup path, and the sentence about it is then left out
                // rather than ending on an empty file name.
                if (!r->sauvegarde.isEmpty())
                    t += QStringLiteral(" Sauvegarde de sécurité : ") + donnees::nomFichier(r->sauvegarde);
                snack(t);
                // The selection is cleared before the reloads because each of them redraws at
                // once, and the button with its count must be gone by then. On failure it is kept,
                // so the same tables can be tried again.
                selection_.vider();
                chargerTables();
                analyser();
                return;
            }
            snack(tache::texteEchec(r, QStringLiteral("Erreur lors du vidage.")), true);
            reconstruire();
        });
}

// Draws one table's card in one of two modes. While its box is unticked the button removes
// duplicates; once ticked, the same button empties the table. The mode and the busy state come
// from the sets, as the card itself is thrown away at each redraw.
QWidget* NettoyageScreen::carte(const DoublonRapport& r) {
    const bool vidage = vidage_.contains(r.table);
    const bool occupe = occupees_.contains(r.table);
    auto* f = new QFrame(this);
    f->setObjectName(QStringLiteral("carteNettoyage"));
    f->setProperty("table", r.table);
    f->setProperty("vidage", vidage);
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(16, 12, 16, 12);
    v->setSpacing(6);
    auto* haut = new QHBoxLayout;
    auto* gauche = new QVBoxLayout;
    auto* libelle = new QLabel(r.libelle, f);
    apparence::texte(libelle, 15, 700);
    gauche->addWidget(libelle);
    gauche->addWidget(donnees::texte(QStringLiteral("Table : ") + r.table, f, 12, apparence::Ton::secondaire));
    auto* etat = new QHBoxLayout;
    const bool doublons = donnees::aDesDoublons(r);
    if (!doublons) {
        auto* ic = new QLabel(f);
        icones::poser(ic, icones::coche, RoleCouleur::succes, 16);
        etat->addWidget(ic);
    }
    auto* rapport = donnees::texte(donnees::texteRapport(r), f, 13,
                                   doublons ? apparence::Ton::avertissement : apparence::Ton::succes);
    rapport->setObjectName(QStringLiteral("rapportDoublons"));
    etat->addWidget(rapport, 1);
    gauche->addLayout(etat);
    haut->addLayout(gauche, 1);
    if (occupe) haut->addWidget(new Indicateur(18, {}, f));
    auto* action =
        new QPushButton(vidage ? QStringLiteral("Vider la table") : QStringLiteral("Nettoyer les doublons"), f);
    action->setObjectName(QStringLiteral("actionNettoyage"));
    action->setProperty("variante", vidage ? "danger" : "rempli");
    if (!occupe) action->setIcon(icones::icone(vidage ? icones::corbeille : icones::balai, RoleCouleur::surAccent));
    // A table without duplicates has its button disabled until the box is ticked, since emptying
    // makes sense without duplicates. A busy table is disabled in both modes.
    action->setEnabled(!occupe && (vidage || doublons));
    // The handlers keep copies of the name and the mode. The report passed in is an element of
    // rapports_, which the next analysis replaces.
    const QString table = r.table;
    connect(action, &QPushButton::clicked, this, [this, table, vidage] {
        if (vidage)
            viderTable(table);
        else
            nettoyerDoublons(table);
    });
    haut->addWidget(action, 0, Qt::AlignVCenter);
    v->addLayout(haut);
    auto* trait = new QFrame(f);
    trait->setObjectName(QStringLiteral("separateurNettoyage"));
    trait->setFrameShape(QFrame::HLine);
    v->addWidget(trait);
    auto* coche =
        new QCheckBox(QStringLiteral("Supprimer TOUTES les données de cette table (pas seulement les doublons)"), f);
    coche->setObjectName(QStringLiteral("caseVidage"));
    coche->setProperty("danger", vidage);
    // The state is set before the signal is connected. In the other order, drawing a ticked card
    // would call basculerVidage, untick the table and redraw in the middle of a redraw.
    coche->setChecked(vidage);
    connect(coche, &QCheckBox::toggled, this, [this, table] { basculerVidage(table); });
    v->addWidget(coche);
    return f;
}

// Builds one row per table from tables_, with the ticks taken from selection_. The order of the
// rows is that of the service's list.
QWidget* NettoyageScreen::listeTables() {
    auto* f = new QFrame(this);
    f->setObjectName(QStringLiteral("listeTables"));
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(8, 6, 8, 6);
    v->setSpacing(0);
    for (const TableInfo& t : tables_) {
        auto* ligne = new QWidget(f);
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(4, 2, 4, 2);
        auto* c = new QCheckBox(ligne);
        c->setObjectName(QStringLiteral("caseTable"));
        c->setProperty("table", t.nom);
        // Set before connecting, as in carte, so that restoring a tick does not toggle the
        // selection.
        c->setChecked(selection_.contient(t.nom));
        const QString nom = t.nom;
        connect(c, &QCheckBox::toggled, this, [this, nom] { basculerSelection(nom); });
        h->addWidget(c);
        auto* n = new QLabel(t.nom, ligne);
        n->setObjectName(QStringLiteral("nomTable"));
        h->addWidget(n, 1);
        h->addWidget(
            donnees::texte(QStringLiteral("~%1 ligne(s)").arg(t.lignes), ligne, 12, apparence::Ton::secondaire));
        v->addWidget(ligne);
    }
    return f;
}

// Empties the column and builds it again from the members, so a caller must update its flags and
// data first. Widgets hold no state worth keeping between two calls.
void NettoyageScreen::reconstruire() {
    donnees::vider(colonne_);
    QWidget* page = colonne_->parentWidget();
    if (!acces_) {
        // The stretches of 1 above and 2 below share the free height, which puts the lock a third
        // of the way down. The early return keeps the cleanup tools from being created at all.
        colonne_->addStretch(1);
        auto* ic = new QLabel(page);
        icones::poser(
            ic, icones::cadenas, [] { return donnees::accent(); }, 48);
        ic->setAlignment(Qt::AlignCenter);
        colonne_->addWidget(ic);
        auto* t = new QLabel(QStringLiteral("Accès réservé"), page);
        t->setObjectName(QStringLiteral("accesReserve"));
        t->setAlignment(Qt::AlignCenter);
        apparence::texte(t, 18, 700);
        colonne_->addWidget(t);
        auto* s = donnees::texte(QStringLiteral("Cet onglet est réservé au compte de support TOLVANE."), page, 14,
                                 apparence::Ton::secondaire);
        s->setAlignment(Qt::AlignCenter);
        colonne_->addWidget(s);
        colonne_->addStretch(2);
        return;
    }
    auto* tete = new QHBoxLayout;
    tete->addWidget(titreSectionNettoyage(QStringLiteral("Nettoyage des données"), page), 1);
    auto* reanalyser = boutonRafraichirNettoyage(page, QStringLiteral("Réanalyser"), "reanalyser");
    reanalyser->setEnabled(!analyseEnCours_);
    connect(reanalyser, &QToolButton::clicked, this, &NettoyageScreen::analyser);
    tete->addWidget(reanalyser);
    colonne_->addLayout(tete);
    colonne_->addWidget(donnees::texte(
        QStringLiteral("Détecte les doublons créés par un import rejoué (TOLVANE). Le vidage complet d'une table "
                       "déclenche une sauvegarde de sécurité automatique."),
        page, 13, apparence::Ton::secondaire));
    // During an analysis the former cards are hidden, not lost: rapports_ still holds them in case
    // the analysis fails.
    if (analyseEnCours_)
        colonne_->addWidget(new Indicateur(28, {}, page), 0, Qt::AlignHCenter);
    else
        for (const DoublonRapport& r : rapports_) colonne_->addWidget(carte(r));

    auto* tete2 = new QHBoxLayout;
    tete2->addWidget(titreSectionNettoyage(QStringLiteral("Toutes les tables"), page), 1);
    auto* reactualiser = boutonRafraichirNettoyage(page, QStringLiteral("Réactualiser"), "reactualiser");
    reactualiser->setEnabled(!listeEnCours_);
    connect(reactualiser, &QToolButton::clicked, this, &NettoyageScreen::chargerTables);
    tete2->addWidget(reactualiser);
    colonne_->addSpacing(8);
    colonne_->addLayout(tete2);
    colonne_->addWidget(donnees::texte(QStringLiteral("Sélectionne une ou plusieurs tables à vider entièrement "
                                                      "(sauvegarde automatique avant suppression). Nombre de lignes "
                                                      "approximatif."),
                                       page, 13, apparence::Ton::secondaire));
    if (listeEnCours_) {
        colonne_->addWidget(new Indicateur(28, {}, page), 0, Qt::AlignHCenter);
    } else {
        auto* boutons = new QHBoxLayout;
        auto* tout = new QPushButton(QStringLiteral("Tout cocher"), page);
        tout->setObjectName(QStringLiteral("toutCocher"));
        tout->setProperty("variante", "texte");
        connect(tout, &QPushButton::clicked, this, &NettoyageScreen::toutCocher);
        auto* aucun = new QPushButton(QStringLiteral("Tout décocher"), page);
        aucun->setObjectName(QStringLiteral("toutDecocher"));
        aucun->setProperty("variante", "texte");
        connect(aucun, &QPushButton::clicked, this, &NettoyageScreen::toutDecocher);
        boutons->addWidget(tout);
        boutons->addWidget(aucun);
        boutons->addStretch(1);
        // The emptying button exists only while something is ticked, and its label carries the
        // count, which is why each tick has to redraw the page.
        if (!selection_.vide()) {
            if (selectionEnCours_) boutons->addWidget(new Indicateur(18, {}, page));
            auto* vider = new QPushButton(QStringLiteral("Vider la sélection (%1)").arg(selection_.taille()), page);
            vider->setObjectName(QStringLiteral("viderSelection"));
            vider->setProperty("variante", "danger");
            vider->setEnabled(!selectionEnCours_);
            connect(vider, &QPushButton::clicked, this, [this] { viderSelection(); });
            boutons->addWidget(vider);
        }
        colonne_->addLayout(boutons);
        colonne_->addWidget(listeTables());
    }
    // Takes up the spare height so that short contents stay at the top.
    colonne_->addStretch(1);
}
