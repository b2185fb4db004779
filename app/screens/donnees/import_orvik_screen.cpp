/*
 * Draws the legacy import tab from one state object, etat_, and runs its slow work through
 * tache::lancer. Each user action changes etat_, then reconstruire() empties the column and builds
 * the cards again from it; during a run the progress figures alone are refreshed in place. Control
 * goes from choosing a file to analysing it, picking phases and importing; a cancelled run then
 * asks whether to keep or discard what it wrote, and both endings meet in the result dialog. The
 * service and the progress relay are shared pointers because tasks may still hold them after the
 * tab is gone.
 */
#include "screens/donnees/import_orvik_screen.h"

#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/dialogues_systeme.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "platform/installation.h"
#include "platform/racine.h"
#include "screens/donnees/composants_donnees.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

// A bordered, rounded card around a column.
QVBoxLayout* carteOrvik(QWidget* parent, const char* nom) {
    // Returns the layout, not the frame, because callers mostly add to it; those that need the
    // card itself get it back with v->parentWidget(), which is this frame.
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(nom));
    f->setProperty("role", "carte");
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(16, 14, 16, 16);
    v->setSpacing(10);
    return v;
}

QLabel* iconeOrvik(QWidget* parent, icones::Glyphe g, int taille, RoleCouleur role = RoleCouleur::contour) {
    auto* l = new QLabel(parent);
    icones::poser(l, g, role, taille);
    return l;
}

// The order must follow lignesPhasesOrvik(), since a row finds its pictogram by its rank alone.
// Inserting a phase in the middle of that list without inserting its icon here would shift the
// pictograms of the rows after it.
const icones::Glyphe kIconesOrvik[] = {
    icones::categorie,  icones::bouteille, icones::personnes,    icones::immeuble,    icones::compte,
    icones::banque,     icones::recu,      icones::billets,      icones::corbeille,   icones::panier,
    icones::inventaire, icones::caisse,    icones::portefeuille, icones::argentBarre, icones::listeControle,
    icones::personne,   icones::groupe,    icones::cadenas,      icones::boite,
};

// One phase row: check box, pictogram, caption over its hint. A tap anywhere toggles it.
class CheckPhaseOrvik : public QFrame {
public:
    CheckPhaseOrvik(int rang, const QString& titre, const QString& indice, bool valeur,
                    std::function<void(bool)> changer, QWidget* parent)
        : QFrame(parent), valeur_(valeur), changer_(std::move(changer)) {
        // The row shows the value it was built with and never updates itself: a change goes out
        // through changer_, and the tab answers by building new rows.
        setObjectName(QStringLiteral("phaseOrvik"));
        setCursor(Qt::PointingHandCursor);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(6, 4, 6, 4);
        h->setSpacing(8);
        auto* box = new QCheckBox(this);
        // Set before the connection below: toggled is also emitted by setChecked, so the opposite
        // order would report a change, and so rebuild the tab, while a checked row is still being
        // built.
        box->setChecked(valeur);
        connect(box, &QCheckBox::toggled, this, [this](bool v) { changer_(v); });
        h->addWidget(box);
        auto* pastille = new QFrame(this);
        pastille->setObjectName(QStringLiteral("pastillePhase"));
        auto* ph = new QHBoxLayout(pastille);
        ph->setContentsMargins(5, 5, 5, 5);
        // The modulo keeps the index inside the 19 icons: rank 18 takes the last one, and a rank
        // of 19 would start again at the first instead of reading past the array.
        ph->addWidget(iconeOrvik(pastille, kIconesOrvik[rang % 19], 16));
        h->addWidget(pastille);
        auto* v = new QVBoxLayout;
        v->setSpacing(1);
        auto* t = new QLabel(titre, this);
        apparence::texte(t, 13, 600);
        auto* i = new QLabel(indice, this);
        i->setWordWrap(true);
        apparence::texte(i, 11);
        apparence::ton(i, apparence::Ton::secondaire);
        v->addWidget(t);
        v->addWidget(i);
        // The stretch of 1 gives the spare width to the texts, so the long hints wrap there while
        // the box and the pictogram keep their own size.
        h->addLayout(v, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Clicks on the check box are consumed by the box and reach the tab through toggled, so
        // this handles the rest of the row and one click is not counted twice. The release must
        // fall inside the row: pressing, sliding out and letting go changes nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) changer_(!valeur_);
    }

private:
    // The value at construction, used to work out the opposite one on a tap. It stays right
    // because changerOption() replaces the rows after each change.
    bool valeur_;
    std::function<void(bool)> changer_;
};

// The "Cocher tout" row.
class LigneToutCocherOrvik : public QFrame {
public:
    LigneToutCocherOrvik(bool valeur, const QString& texte, std::function<void()> basculer, QWidget* parent)
        : QFrame(parent), basculer_(std::move(basculer)) {
        setObjectName(QStringLiteral("toutCocherOrvik"));
        setCursor(Qt::PointingHandCursor);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(6, 2, 6, 2);
        auto* box = new QCheckBox(texte, this);
        box->setChecked(valeur);
        // Listens to clicked, which setChecked does not emit. The callback takes no value because
        // the state decides the direction: OrvikImportEtat::basculerTout() sets the switches to
        // the opposite of toutCoche(), whatever the box shows at that moment.
        connect(box, &QCheckBox::clicked, this, [this] { basculer_(); });
        h->addWidget(box);
        h->addStretch(1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) basculer_();
    }

private:
    std::function<void()> basculer_;
};

// Shared by the analysis error, the error of a run and the error lines of the result dialog. The
// text can be selected with the mouse so that the user can copy a message.
QLabel* boiteErreurOrvik(const QString& texte, QWidget* parent, const char* nom) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QString::fromLatin1(nom));
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    apparence::ton(l, apparence::Ton::erreur);
    return l;
}

}  // namespace

// Progress from the run's worker: the latest values are kept, and one delivery at a time is queued to
// the UI thread, so a phase of a hundred thousand lines does not flood the event loop.
struct OrvikImportTab::Relais {
    // Guards the four fields below, which the worker writes and the UI thread reads. The relay is
    // held by shared pointer in both the progress callback and the queued delivery, so it outlives
    // the tab if either is still pending.
    std::mutex m;
    QString phase;
    int faits = 0;
    int total = 0;
    // True from the moment a delivery is queued until that delivery starts reading. While it is
    // true, new figures overwrite the old ones without queuing anything more.
    bool enAttente = false;
};

OrvikImportTab::OrvikImportTab(DatabaseService& db, const SessionUtilisateur& session, DialoguesSysteme& dialogues,
                               QString assistant, QString fichierMotDePasse, QWidget* parent)
    : QWidget(parent),
      service_(std::make_shared<OrvikImportService>(db, session, std::move(assistant), std::move(fichierMotDePasse))),
      dialogues_(dialogues),
      relais_(std::make_shared<Relais>()) {
    // The column must exist before reconstruire(), which starts by emptying it. Later rebuilds
    // reuse this same column and replace its contents only.
    setObjectName(QStringLiteral("OrvikImportTab"));
    colonne_ = donnees::colonneDefilante(this);
    reconstruire();
}

OrvikImportTab::~OrvikImportTab() {
    // Nothing of a run is kept once its tab is gone: the worker holds the service until it is done.
    auto s = service_;
    // Two cases need a rollback: a run still going, and a cancelled run whose connection stays
    // open while the keep or discard question waits for an answer. The cancellation is asked first
    // so that a running import can stop, then abandonner() is left to a task instead of holding up
    // the UI thread. The task gets a null context because this tab is being destroyed, and its own
    // copy of the service pointer because the member goes with the tab.
    if (etat_.importEnCours || s->connexionOuverte()) {
        s->demanderAnnulation();
        tache::lancer(
            nullptr, [s] { s->abandonner(); }, [](tache::Issue<std::monostate>) {});
    }
}

// Rebuilds the whole column from etat_, so whoever changes etat_ must call it afterwards for the
// change to show. Widgets of the previous build must not be kept in plain pointers; the three
// progress widgets are held in QPointer for that reason.
void OrvikImportTab::reconstruire() {
    donnees::vider(colonne_);
    auto* page = colonne_->parentWidget();

    auto* tete = new QHBoxLayout;
    tete->setSpacing(12);
    tete->addWidget(iconeOrvik(page, icones::fichierHaut, 30));
    auto* titres = new QVBoxLayout;
    auto* t = new QLabel(QStringLiteral("Importation depuis TOLVANE"), page);
    apparence::texte(t, 20, 800);
    auto* st = new QLabel(QStringLiteral("Migrez vos données depuis la base Access (.accdb) de TOLVANE."), page);
    st->setWordWrap(true);
    apparence::ton(st, apparence::Ton::secondaire);
    titres->addWidget(t);
    titres->addWidget(st);
    tete->addLayout(titres, 1);
    colonne_->addLayout(tete);

    colonne_->addWidget(carteFichier());
    // carteOptions() reads the analysis without checking it, so this test is its precondition. It
    // is also what hides the phases once resultatFerme() has dropped the analysis.
    if (etat_.analyse) colonne_->addWidget(carteOptions());
    colonne_->addWidget(boiteInformations());
    colonne_->addStretch(1);
}

QWidget* OrvikImportTab::carteFichier() {
    auto* v = carteOrvik(colonne_->parentWidget(), "carteFichierOrvik");
    auto* cadre = v->parentWidget();
    auto* cap = new QLabel(QStringLiteral("Base de données TOLVANE"), cadre);
    apparence::texte(cap, 14, 700);
    v->addWidget(cap);
    auto* ligne = new QHBoxLayout;
    auto* chemin = new QLabel(cadre);
    chemin->setObjectName(QStringLiteral("cheminOrvik"));
    chemin->setMinimumWidth(80);
    // With the Ignored policy the label's text does not count in the width of the row, so a long
    // path cannot push the button out or widen the tab.
    chemin->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The cut is made in the middle, at 520 pixels, so that both the start of the path and the
    // file name stay readable; the tooltip carries the full path.
    chemin->setText(etat_.chemin.isEmpty() ? QStringLiteral("Aucun fichier choisi")
                                           : chemin->fontMetrics().elidedText(etat_.chemin, Qt::ElideMiddle, 520));
    chemin->setToolTip(etat_.chemin);
    ligne->addWidget(chemin, 1);
    auto* parcourirB = miseenpage::bouton(QStringLiteral("Parcourir"),
                                          {.nom = "parcourirOrvik", .variante = "contour", .main = true}, cadre);
    parcourirB->setIcon(icones::icone(icones::boite, [] { return donnees::accent(); }));
    connect(parcourirB, &QPushButton::clicked, this, &OrvikImportTab::parcourir);
    ligne->addWidget(parcourirB);
    v->addLayout(ligne);

    auto* bas = new QHBoxLayout;
    bas->addStretch(1);
    if (etat_.analyseEnCours) bas->addWidget(new Indicateur(16, {}, cadre));
    auto* analyserB = miseenpage::bouton(etat_.analyseEnCours ? QStringLiteral("Analyse…") : QStringLiteral("Analyser"),
                                         {.nom = "analyserOrvik", .variante = "rempli", .main = true}, cadre);
    if (!etat_.analyseEnCours) analyserB->setIcon(icones::icone(icones::loupe, RoleCouleur::surAccent));
    // Disabled during an analysis so that a second one cannot be started from the button, and
    // while no file is chosen, since analyser() itself checks neither.
    analyserB->setEnabled(!etat_.analyseEnCours && !etat_.chemin.isEmpty());
    connect(analyserB, &QPushButton::clicked, this, &OrvikImportTab::analyser);
    bas->addWidget(analyserB);
    v->addLayout(bas);

    if (etat_.erreur) {
        auto* boite = new QFrame(cadre);
        boite->setObjectName(QStringLiteral("erreurOrvik"));
        auto* h = new QHBoxLayout(boite);
        h->addWidget(iconeOrvik(boite, icones::erreur, 18, RoleCouleur::erreur), 0, Qt::AlignTop);
        h->addWidget(boiteErreurOrvik(*etat_.erreur, boite, "texteErreurOrvik"), 1);
        v->addWidget(boite);
    }
    return cadre;
}

// Needs etat_.analyse to be set. The card keeps its phase rows during a run and adds the progress
// block and the cancel button to them.
QWidget* OrvikImportTab::carteOptions() {
    auto* v = carteOrvik(colonne_->parentWidget(), "carteOptionsOrvik");
    auto* cadre = v->parentWidget();
    auto* tete = new QHBoxLayout;
    tete->addWidget(iconeOrvik(cadre, icones::coche, 20, RoleCouleur::succes));
    auto* cap = new QLabel(QStringLiteral("Base analysée — sélectionnez les données à importer"), cadre);
    cap->setWordWrap(true);
    apparence::texte(cap, 14, 700);
    tete->addWidget(cap, 1);
    v->addLayout(tete);

    auto* grille = new QGridLayout;
    grille->setHorizontalSpacing(12);
    grille->setVerticalSpacing(4);
    const auto lignes = lignesPhasesOrvik(installation::motDePasseDefaut());
    for (int i = 0; i < lignes.size(); ++i) {
        const auto& l = lignes.at(i);
        // Copied out of the row because the callback below outlives this method, whereas the list
        // and its rows are local to it. What is captured is a pointer to a member of the options,
        // so it stays meaningful whatever object etat_.options holds later.
        auto option = l.option;
        auto* row = new CheckPhaseOrvik(
            i, l.titre, QString::number((*etat_.analyse).*(l.compte)) + l.suite, etat_.options.*option,
            [this, option](bool val) { changerOption(option, val); }, cadre);
        // Two columns filled from top to bottom, ten rows then nine: i = 9 goes to row 9 of the
        // left column, i = 10 to row 0 of the right one, and i = 18 to row 8 of the right one.
        grille->addWidget(row, i < 10 ? i : i - 10, i < 10 ? 0 : 1);
    }
    grille->setColumnStretch(0, 1);
    grille->setColumnStretch(1, 1);
    v->addLayout(grille);

    auto* sep = new QFrame(cadre);
    sep->setFrameShape(QFrame::HLine);
    sep->setObjectName(QStringLiteral("separateurOrvik"));
    v->addWidget(sep);
    v->addWidget(new LigneToutCocherOrvik(
        etat_.toutCoche(), etat_.libelleToutCocher(), [this] { basculerTout(); }, cadre));

    // These widgets exist only while a run is going. Outside a run, or between two builds, the
    // QPointer members are null once the old widgets are deleted, which majProgression() relies
    // on.
    if (etat_.importEnCours) {
        auto* ligne = new QHBoxLayout;
        libellePhase_ = new QLabel(cadre);
        libellePhase_->setObjectName(QStringLiteral("phaseCouranteOrvik"));
        apparence::texte(libellePhase_, 13, 600);
        compteur_ = new QLabel(cadre);
        compteur_->setObjectName(QStringLiteral("compteurOrvik"));
        apparence::ton(compteur_, apparence::Ton::secondaire);
        ligne->addWidget(libellePhase_, 1);
        ligne->addWidget(compteur_);
        v->addLayout(ligne);
        barre_ = new QProgressBar(cadre);
        barre_->setObjectName(QStringLiteral("progressionOrvik"));
        barre_->setTextVisible(false);
        v->addWidget(barre_);
        auto* annuler = miseenpage::bouton(QStringLiteral("Annuler l'import"),
                                           {.nom = "annulerOrvik", .variante = "contourDanger", .main = true}, cadre);
        connect(annuler, &QPushButton::clicked, this, &OrvikImportTab::annulerImport);
        v->addWidget(annuler, 0, Qt::AlignLeft);
        // Filled at once from etat_, after the three widgets exist. A rebuild in the middle of a
        // run, for instance when a switch is toggled, thus shows the current figures instead of
        // blank labels until the next delivery.
        majProgression();
    }

    auto* lancer = miseenpage::bouton(
        etat_.importEnCours ? QStringLiteral("Importation en cours…") : QStringLiteral("Lancer l'importation"),
        {.nom = "lancerOrvik", .variante = "rempli", .main = true}, cadre);
    if (!etat_.importEnCours) lancer->setIcon(icones::icone(icones::nuageHaut, RoleCouleur::surAccent));
    // The disabled button is what keeps the user from starting a second run over the first one.
    lancer->setEnabled(!etat_.importEnCours);
    lancer->setMinimumHeight(40);
    connect(lancer, &QPushButton::clicked, this, &OrvikImportTab::importer);
    if (etat_.importEnCours) {
        auto* h = new QHBoxLayout;
        h->addStretch(1);
        h->addWidget(new Indicateur(16, {}, cadre));
        h->addWidget(lancer, 10);
        h->addStretch(1);
        v->addLayout(h);
    } else {
        v->addWidget(lancer);
    }
    return cadre;
}

// Fixed text that depends on nothing in etat_, so the card stays the same before, during and after
// a run.
QWidget* OrvikImportTab::boiteInformations() {
    auto* v = carteOrvik(colonne_->parentWidget(), "informationsOrvik");
    auto* cadre = v->parentWidget();
    auto* tete = new QHBoxLayout;
    tete->addWidget(iconeOrvik(cadre, icones::info, 18));
    auto* t = new QLabel(QStringLiteral("Informations"), cadre);
    apparence::texte(t, 14, 700);
    tete->addWidget(t, 1);
    v->addLayout(tete);
    for (const QString& puce :
         {QStringLiteral(
              "• L'import entier est validé en une seule fois à la fin (transaction unique) — plus rapide, et "
              "rien n'est enregistré tant que ce n'est pas terminé."),
          QStringLiteral("• Les doublons sont automatiquement ignorés (par nom)."),
          QStringLiteral("• Les crédits et dettes s'ajoutent aux soldes existants."),
          QStringLiteral(
              "• Le lecteur de base Access (tolvane-orvik) doit être installé à côté du programme ; il lit les "
              "fichiers .accdb et .mdb, protégés ou non.")}) {
        auto* l = new QLabel(puce, cadre);
        l->setWordWrap(true);
        apparence::texte(l, 13);
        v->addWidget(l);
    }
    return cadre;
}

// Called by carteOptions() when it builds the progress block and by each delivery from the worker.
// Testing the first label is enough for all three widgets, because they are created together and
// belong to the same card.
void OrvikImportTab::majProgression() {
    if (!libellePhase_) return;
    libellePhase_->setText(etat_.libellePhase());
    compteur_->setText(etat_.compteur());
    if (etat_.total >= 1) {
        barre_->setRange(0, etat_.total);
        // Capped because QProgressBar ignores a value outside its range: with 120 done out of 100
        // the bar would stay where it was, whereas the cap fills it to 100.
        barre_->setValue(std::min(etat_.faits, etat_.total));
    } else {
        barre_->setRange(0, 0);  // undetermined
    }
}

// ------------------------------------------------------------------------------------------ actions

void OrvikImportTab::parcourir() {
    // The dialog gives an empty path when it is closed without a choice; leaving early then avoids
    // a pointless rebuild.
    const QString f = dialogues_.fichierAOuvrir(this, QStringLiteral("Sélectionner la base de données TOLVANE"),
                                                QStringLiteral("Base Access (*.accdb *.mdb)"), racine::exports());
    if (f.isEmpty()) return;
    etat_.choisirFichier(f);
    reconstruire();
}

// The state is marked and redrawn before the task starts, so the button is already disabled while
// the analysis runs. A failed task is turned into a ResultatAnalyse holding only the error, so
// finAnalyse() is the single way out of the analysing state.
void OrvikImportTab::analyser() {
    etat_.debutAnalyse();
    reconstruire();
    auto s = service_;
    // Copied here so that the task never reads etat_, which is changed on the UI thread.
    const QString chemin = etat_.chemin;
    tache::lancer(
        this, [s, chemin] { return s->analyser(chemin); },
        [this](tache::Issue<ResultatAnalyse> r) {
            if (r.ok())
                etat_.finAnalyse(*r);
            else
                etat_.finAnalyse(ResultatAnalyse{std::nullopt, r.erreur});
            reconstruire();
        });
}

void OrvikImportTab::basculerTout() {
    etat_.basculerTout();
    reconstruire();
}

// The whole tab is rebuilt for a single switch because the \"Cocher tout\" row and its caption
// depend on all of them. A change made during a run does not reach that run, which works on the
// copy of the options taken by importer().
void OrvikImportTab::changerOption(bool OrvikImportOptions::*o, bool valeur) {
    etat_.changerOption(o, valeur);
    reconstruire();
}

// Only passes the request on and leaves the display as it is. The run ends through its usual
// callback, and runTermine() then sees from r.annule that the user must be asked what to keep.
void OrvikImportTab::annulerImport() { service_->demanderAnnulation(); }

void OrvikImportTab::importer() {
    // After this test the analysis is known to be set, so it can be read below without another
    // check.
    if (!etat_.debutImport()) return;
    reconstruire();
    auto s = service_;
    auto relais = relais_;
    QPointer<OrvikImportTab> moi(this);
    // The document and the options are copied before the task starts: the worker must not read
    // etat_, and finImport() drops the state's document. QJsonObject shares its data between
    // copies, so this does not duplicate the whole document.
    const QJsonObject donnees = etat_.analyse->donnees;
    const OrvikImportOptions options = etat_.options;
    auto progression = [relais, moi](const QString& phase, int faits, int total) {
        // Runs on the worker for each progress report, so it touches the relay and never the tab.
        // If 1/3 queues a delivery and 2/3 then 3/3 arrive before it runs, they only replace the
        // figures, and the single delivery shows 3/3.
        std::lock_guard l(relais->m);
        relais->phase = phase;
        relais->faits = faits;
        relais->total = total;
        if (relais->enAttente) return;
        relais->enAttente = true;
        // Queued to the application object instead of the tab, so the worker never uses a tab that
        // may be going away. The price is that Qt does not drop the call when the tab is
        // destroyed, hence the test on moi inside.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [relais, moi] {
                QString p;
                int f, t;
                {
                    std::lock_guard l2(relais->m);
                    // Cleared under the same lock that reads the figures: a report arriving just
                    // after the lock is released queues a new delivery, so the latest figures are
                    // not left unshown.
                    relais->enAttente = false;
                    p = relais->phase;
                    f = relais->faits;
                    t = relais->total;
                }
                // The tab may have been destroyed since the call was queued, or the run may have
                // ended first; a late delivery must not write progress into a state that has
                // finished importing.
                if (!moi || !moi->etat_.importEnCours) return;
                moi->etat_.progression(p, f, t);
                moi->majProgression();
            },
            Qt::QueuedConnection);
    };
    tache::lancer(
        this, [s, donnees, options, progression] { return s->importer(donnees, options, progression); },
        [this](tache::Issue<OrvikImportResult> r) {
            if (r.ok()) {
                runTermine(*r);
            } else {
                // A task that failed without a result gets one holding only the error, so that
                // this ending also resets the state and shows the result dialog.
                OrvikImportResult echec;
                echec.erreur = r.erreur;
                runTermine(echec);
            }
        });
}

void OrvikImportTab::runTermine(const OrvikImportResult& r) {
    // The state leaves the run before the rebuild, so the progress block is gone and the button is
    // back when the dialog opens over the tab.
    etat_.finImport();
    reconstruire();
    if (r.annule)
        demanderGarderOuSupprimer(r);
    else
        afficherResultat(r);
}

void OrvikImportTab::demanderGarderOuSupprimer(const OrvikImportResult& r) {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 380));
    d->setObjectName(QStringLiteral("dialogueAnnulationOrvik"));
    // A tap outside must not close this one: the cancelled run is still pending, and it takes an
    // answer to commit it or roll it back.
    d->definirFermableDehors(false);
    d->definirTitre(icones::attente, QStringLiteral("Import annulé"), RoleCouleur::avertissement);
    auto* q = new QLabel(textesimportorvik::questionAnnulation(r), d);
    q->setWordWrap(true);
    d->contenu()->addWidget(q);
    auto* n =
        new QLabel(QStringLiteral("Ces données ne sont pas encore définitivement enregistrées — rien ne sera perdu "
                                  "si vous choisissez de tout annuler."),
                   d);
    n->setWordWrap(true);
    apparence::texte(n, 12);
    apparence::ton(n, apparence::Ton::secondaire);
    d->contenu()->addWidget(n);
    auto* supprimer = miseenpage::bouton(QStringLiteral("Tout annuler"),
                                         {.nom = "toutAnnulerOrvik", .variante = "texteDanger", .main = true}, d);
    auto* garder = miseenpage::bouton(QStringLiteral("Garder ce qui a été importé"),
                                      {.nom = "garderOrvik", .variante = "rempli", .main = true}, d);
    d->ajouterAction(supprimer);
    d->ajouterAction(garder);
    connect(supprimer, &QPushButton::clicked, d, [d] { d->fermer(0); });
    connect(garder, &QPushButton::clicked, d, [d] { d->fermer(1); });
    // Only code 1, sent by the keep button, keeps the data; another code discards it. The result
    // is captured by value because the caller's object does not last until the user answers.
    connect(d, &DialogueSuperpose::ferme, this, [this, r](int res) { finaliser(r, res == 1); });
    d->ouvrir();
}

// Applies the answer in a task, since it works on the run's database connection, and shows the
// result only once that is over. The result is taken by value so that an error of this last step
// can be added to it.
void OrvikImportTab::finaliser(OrvikImportResult r, bool garder) {
    auto s = service_;
    tache::lancer(
        this,
        [s, garder] {
            if (garder)
                s->finaliserGarder();
            else
                s->finaliserSupprimer();
        },
        [this, r](tache::Issue<std::monostate> issue) mutable {
            // The connection is closed either way; a failed keep lost the run, and the user is told.
            if (!issue.ok()) r.erreur = issue.erreur;
            afficherResultat(r);
        });
}

namespace {

// One line per phase: what it imported, ignored and failed.
void ajouterDetailPhases(QVBoxLayout* v, QWidget* corps, const OrvikImportResult& r) {
    auto* det = new QLabel(QStringLiteral("Détail par phase :"), corps);
    apparence::texte(det, 13, 700);
    v->addWidget(det);
    for (const auto& [phase, res] : r.parPhase) {
        auto* ligne = new QHBoxLayout;
        auto* nom = new QLabel(phase, corps);
        // The fixed width lines up the counts of the phases under one another. The ignored and
        // failed counts are left out when they are zero, so those that remain stand out.
        nom->setFixedWidth(190);
        apparence::texte(nom, 12);
        ligne->addWidget(nom);
        auto* n = new QLabel(QString::number(res.inseres) + QStringLiteral(" importés"), corps);
        apparence::texte(n, 12, res.inseres >= 1 ? 700 : 0);
        apparence::ton(n, res.inseres >= 1 ? apparence::Ton::succes : apparence::Ton::secondaire);
        ligne->addWidget(n);
        if (res.ignores > 0) {
            auto* g =
                new QLabel(QStringLiteral("  •  ") + QString::number(res.ignores) + QStringLiteral(" ignorés"), corps);
            apparence::texte(g, 12);
            apparence::ton(g, apparence::Ton::avertissement);
            ligne->addWidget(g);
        }
        if (!res.erreurs.isEmpty()) {
            auto* e = new QLabel(
                QStringLiteral("  •  ") + QString::number(res.erreurs.size()) + QStringLiteral(" erreur(s)"), corps);
            e->setObjectName(QStringLiteral("erreursPhaseOrvik"));
            apparence::texte(e, 12);
            apparence::ton(e, apparence::Ton::erreur);
            ligne->addWidget(e);
        }
        ligne->addStretch(1);
        v->addLayout(ligne);
    }
}

}  // namespace

void OrvikImportTab::afficherResultat(const OrvikImportResult& r) {
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 420));
    d->setObjectName(QStringLiteral("dialogueResultatOrvik"));
    // The icon and its colour follow the number of records alone: one imported record is enough
    // for the success look, and zero gives the warning look even without an error.
    const bool succes = r.totalInseres() >= 1;
    d->definirTitre(succes ? icones::coche : icones::info, textesimportorvik::titreResultat(r),
                    succes ? RoleCouleur::succes : RoleCouleur::avertissement);
    auto* defil = miseenpage::zoneDefilante(nullptr, d, Qt::ScrollBarAsNeeded);
    // The height follows the window but never falls below 200: a window 900 high gives 540 - 140 =
    // 400, while one 500 high gives 160, raised to 200. Longer results scroll.
    defil->setFixedHeight(std::max(200, int(window()->height() * 0.6) - 140));
    auto* corps = new QWidget;
    auto* v = new QVBoxLayout(corps);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    if (r.erreur) v->addWidget(boiteErreurOrvik(QStringLiteral("Erreur : ") + *r.erreur, corps, "erreurResultatOrvik"));
    auto* totaux = new QFrame(corps);
    totaux->setObjectName(QStringLiteral("totauxOrvik"));
    auto* th = new QHBoxLayout(totaux);
    auto* ins = new QLabel(QString::number(r.totalInseres()) + QStringLiteral(" importés"), totaux);
    ins->setObjectName(QStringLiteral("totalInseresOrvik"));
    apparence::texte(ins, 14, 700);
    apparence::ton(ins, apparence::Ton::succes);
    auto* ign = new QLabel(QString::number(r.totalIgnores()) + QStringLiteral(" ignorés"), totaux);
    ign->setObjectName(QStringLiteral("totalIgnoresOrvik"));
    apparence::texte(ign, 14, 700);
    apparence::ton(ign, apparence::Ton::avertissement);
    th->addWidget(iconeOrvik(totaux, icones::coche, 16, RoleCouleur::succes));
    th->addWidget(ins);
    th->addSpacing(16);
    th->addWidget(iconeOrvik(totaux, icones::flechesCote, 16, RoleCouleur::avertissement));
    th->addWidget(ign);
    th->addStretch(1);
    v->addWidget(totaux);
    ajouterDetailPhases(v, corps, r);
    // This list is shorter than the counts above it: a phase with five errors reads \"5
    // erreur(s)\" in its detail line but shows three here.
    const QStringList erreurs = textesimportorvik::erreursAffichees(r);
    if (!erreurs.isEmpty()) {
        auto* t = new QLabel(QStringLiteral("Erreurs :"), corps);
        apparence::texte(t, 13, 700);
        apparence::ton(t, apparence::Ton::erreur);
        v->addWidget(t);
        for (const QString& e : erreurs) {
            auto* l = boiteErreurOrvik(e, corps, "ligneErreurOrvik");
            apparence::texte(l, 11);
            v->addWidget(l);
        }
    }
    const QStringList remarques = textesimportorvik::remarquesAffichees(r);
    if (!remarques.isEmpty()) {
        auto* t = new QLabel(QStringLiteral("Remarques :"), corps);
        apparence::texte(t, 13, 700);
        apparence::ton(t, apparence::Ton::avertissement);
        v->addWidget(t);
        for (const QString& e : remarques) {
            auto* l = new QLabel(e, corps);
            l->setObjectName(QStringLiteral("ligneRemarqueOrvik"));
            l->setWordWrap(true);
            apparence::texte(l, 11);
            v->addWidget(l);
        }
    }
    v->addStretch(1);
    // The body is created without a parent and the scroll area takes ownership of it here. It is
    // handed over last, with its layout already filled.
    defil->setWidget(corps);
    d->contenu()->addWidget(defil);
    auto* fermer = miseenpage::bouton(QStringLiteral("Fermer"),
                                      {.nom = "fermerResultatOrvik", .variante = "rempli", .main = true}, d);
    d->ajouterAction(fermer);
    connect(fermer, &QPushButton::clicked, d, [d] { d->fermer(1); });
    // Code 1 comes from the \"Fermer\" button alone. Dropping the analysis and rebuilding removes
    // the options card, so importing again starts with a new analysis.
    connect(d, &DialogueSuperpose::ferme, this, [this](int res) {
        if (res != 1) return;  // a tap outside keeps the analysis
        etat_.resultatFerme();
        reconstruire();
    });
    d->ouvrir();
    // Sent once the dialog has been opened, not when the user closes it, so a receiver may find
    // the dialog still on screen.
    Q_EMIT importTermine();
}

// ------------------------------------------------------------------------------------------ screen

OrvikImportScreen::OrvikImportScreen(DatabaseService& db, const SessionUtilisateur& session,
                                     DialoguesSysteme& dialogues, const QString& cle, QString assistant,
                                     QString fichierMotDePasse, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("OrvikImportScreen"));
    setProperty("cle", cle);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* barre = new QFrame(this);
    barre->setObjectName(QStringLiteral("titreImportOrvik"));
    auto* h = new QHBoxLayout(barre);
    h->setContentsMargins(16, 10, 16, 10);
    auto* t = new QLabel(QStringLiteral("Import TOLVANE"), barre);
    apparence::texte(t, 17, 700);
    h->addWidget(t);
    h->addStretch(1);
    v->addWidget(barre);
    // The tab is a child of the screen, so closing the screen destroys it and its destructor rolls
    // back a run that is pending. The stretch of 1 leaves it all the height under the title bar.
    onglet_ = new OrvikImportTab(db, session, dialogues, std::move(assistant), std::move(fichierMotDePasse), this);
    v->addWidget(onglet_, 1);
}
