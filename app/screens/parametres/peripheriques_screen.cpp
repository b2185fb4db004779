/*
 * Runs the tab where the shop's devices are configured, searched for and tested, and the screen
 * that hosts it. The constructor creates the text fields once; a background task then reads the
 * stored settings, fills the fields and leads to the pages being built. After that, state changes
 * that must show go through redessiner(), which replaces the pages with new ones built from the
 * shared state and moves the long-lived text fields across. Slow work is handed to tache::lancer
 * with copied values, and its completion handler updates the state, redraws and, for saves and
 * tests, reports the outcome. Device tests store the settings before they touch the printer
 * object.
 */
#include "screens/parametres/peripheriques_screen.h"

#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "platform/plugins.h"
#include "screens/parametres/afficheur_page.h"
#include "screens/parametres/balance_page.h"
#include "screens/parametres/codebarre_page.h"
#include "screens/parametres/controles_peripheriques.h"
#include "screens/parametres/elements_peripheriques.h"
#include "screens/parametres/imprimante_page.h"
#include "screens/parametres/tiroir_page.h"
#include "screens/parametres/tpe_page.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/peripheriques_vente.h"
#include "services/impression/ticket_printer_service.h"
#include "tolvane/url_launcher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace pu = parametres_ui;
namespace pui = peripheriques_ui;
namespace epd = elementsperipheriques;

// ---------------------------------------------------------------- tab

const QList<ImpressionTicketTab::Page>& ImpressionTicketTab::pages() {
    // This order is also the order of the tabs. Each key is matched again in construire() for its
    // glyph and in construirePage() for its content, so a new page must be added in all three
    // places.
    static const QList<Page> p{{"imprimante", "Imprimante", Droit::imprimante},
                               {"tiroir", "Tiroir de caisse", Droit::tiroirCaisse},
                               {"afficheur", "Afficheur de prix", Droit::afficheurPrix},
                               {"codebarre", "Lecteur code-barres", Droit::lecteurCodeBarres},
                               {"balance", "Balance", Droit::balance},
                               {"tpe", "TPE", Droit::terminalPaiement}};
    return p;
}

// The session, printer and clock are kept by pointer or reference, so they must outlive the tab.
// The shop texts are copied and stay fixed for the tab's life.
ImpressionTicketTab::ImpressionTicketTab(const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                                         const QString& nom, const QString& telephone, const QString& adresse,
                                         const QString& devise, const Horloge& horloge, QWidget* parent)
    : QWidget(parent),
      session_(session),
      imprimante_(imprimante),
      horloge_(horloge),
      nomBoutique(nom),
      telephoneBoutique(telephone),
      adresseBoutique(adresse),
      deviseBoutique(devise) {
    setObjectName(QStringLiteral("ImpressionTicketTab"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    pile_ = new QStackedWidget(this);
    v->addWidget(pile_);
    // The first widget added to a QStackedWidget becomes its current one, so this waiting page
    // shows until the end of _init() puts another in front.
    auto* attente = new QWidget(pile_);
    auto* ha = new QHBoxLayout(attente);
    ha->addStretch(1);
    ha->addWidget(new Indicateur(32, {}, attente));
    ha->addStretch(1);
    pile_->addWidget(attente);

    // The 15 text fields, with their labels and hints.
    struct Def {
        // The name is both the key in champs_ and the object name of the field and its inner edit,
        // so champ() and the pages must spell it exactly as here.
        const char* nom;
        QString libelle;
        QString indice;
        bool chiffres = false;
    };
    // The hints are placeholders, not default values: the contents come from the settings in
    // _init(). The barcode test field has no setting behind it and is never filled there.
    const QList<Def> defs{
        {"_ipCtrl", QStringLiteral("Adresse IP"), QStringLiteral("192.168.1.100")},
        {"_portCtrl", QStringLiteral("Port"), QStringLiteral("9100"), true},
        {"_piedCtrl", QStringLiteral("Texte affiché en bas du ticket"), QStringLiteral("Merci de votre visite")},
        {"_cmdTailleL1Ctrl", QStringLiteral("Code taille ligne 1 (hex)"), QStringLiteral("ex : 1D 21 11")},
        {"_cmdTailleResetCtrl", QStringLiteral("Code retour taille normale (hex)"), QStringLiteral("ex : 1D 21 00")},
        {"_balancePatternCtrl", QStringLiteral("Expression régulière"), QStringLiteral("ex : ([+-]?\\d+\\.\\d+)")},
        {"_tpeNomCtrl", QStringLiteral("Nom de l'appareil (facultatif)"), QStringLiteral("ex : TPE Ingenico agence")},
        {"_tpeGabaritCtrl", QStringLiteral("Gabarit de commande"), QStringLiteral("MONTANT={montant}\\r\\n")},
        {"_tpeMotApprouveCtrl", QStringLiteral("Mot-clé \"Approuvé\""), QStringLiteral("OK")},
        {"_tpeMotRefuseCtrl", QStringLiteral("Mot-clé \"Refusé\""), QStringLiteral("KO")},
        {"_tpeIpCtrl", QStringLiteral("Adresse IP"), QStringLiteral("192.168.1.50")},
        {"_tpeIpPortCtrl", QStringLiteral("Port"), QStringLiteral("5100"), true},
        {"_tpeTimeoutCtrl", QStringLiteral("Délai d'attente (secondes)"), QStringLiteral("15"), true},
        {"_tpeSdkLienCtrl", QStringLiteral("Lien de téléchargement du SDK (facultatif)"),
         QStringLiteral("https://portail.exemple.com/sdk (portail de votre fournisseur TPE)")},
        {"_testCodeBarreCtrl", QStringLiteral("Scannez un code ici pour vérifier"), QString()},
    };
    // The fields start as hidden children of the tab, so they exist and can be filled before a
    // page asks for them through poser().
    for (const Def& d : defs) {
        auto* c = new ChampTexte(d.libelle, this);
        c->setObjectName(QLatin1String(d.nom));
        c->edit()->setObjectName(QLatin1String(d.nom));
        c->edit()->setPlaceholderText(d.indice);
        // The pattern also accepts an empty text, so a digits-only field can still hold no number;
        // the code that copies it into the settings has to handle that case.
        if (d.chiffres)
            c->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), c));
        c->hide();
        champs_.insert(QLatin1String(d.nom), c);
    }
    champ(QStringLiteral("_ipCtrl"))->setInputMethodHints(Qt::ImhPreferNumbers);
    QLineEdit* pied = champ(QStringLiteral("_piedCtrl"));
    // QLineEdit cuts a longer text to this limit, even one set by code, so a longer stored footer
    // is shortened when it is loaded and the short form is what a save writes. The limit and the
    // counter both count UTF-16 units: an emoji can take two of the 60.
    pied->setMaxLength(60);
    auto* compteur = new QLabel(QStringLiteral("0/60"), champs_.value(QStringLiteral("_piedCtrl")));
    compteur->setObjectName(QStringLiteral("compteur"));
    compteur->setProperty("role", "secondaire");
    compteur->setAlignment(Qt::AlignRight);
    champs_.value(QStringLiteral("_piedCtrl"))->layout()->addWidget(compteur);
    connect(pied, &QLineEdit::textChanged, compteur,
            [compteur](const QString& t) { compteur->setText(QStringLiteral("%1/60").arg(t.size())); });
    QLineEdit* test = champ(QStringLiteral("_testCodeBarreCtrl"));
    // Barcode readers that act as keyboards usually end a code with Enter, which is what fires
    // this. The field is emptied even for a blank scan, so the next code starts clean, and
    // redessiner() gives it back the focus so that several codes can be scanned in a row.
    connect(test, &QLineEdit::returnPressed, this, [this, test] {
        const std::optional<QString> lu = peripheriquesecran::texteCodeLu(test->text(), horloge_.maintenant());
        test->clear();
        if (!lu) return;
        etat_.resultatTestCodeBarre = lu;
        redessiner();
    });

    // Computed once, and before _init(), whose completion reads the keys in construire(). A later
    // change of rights does not alter the pages shown.
    _visibleKeys = _calculerClesVisibles();
    _init();
}

ImpressionTicketTab::~ImpressionTicketTab() = default;

QLineEdit* ImpressionTicketTab::champ(const QString& nom) const {
    // An unknown name gives null. The callers in this class use the result unchecked, so the names
    // they pass must be in the constructor's list.
    ChampTexte* c = champs_.value(nom);
    return c ? c->edit() : nullptr;
}

// The keys keep the order of pages(), and a key's index here is also its index in the tab bar and
// in the page stack. montrerPage() relies on this.
QStringList ImpressionTicketTab::_calculerClesVisibles() const {
    QStringList cles;
    for (const Page& p : pages())
        if (pu::aSousDroit(session_, p.droit)) cles << QLatin1String(p.cle);
    return cles;
}

// Reads the settings and lists the printers and ports in one task, then fills the fields and
// builds the pages from its result.
void ImpressionTicketTab::_init() {
    struct Lecture {
        TicketPrinterConfig config;
        QStringList imprimantes;
        QStringList ports;
    };
    tache::lancer(
        this,
        [] {
            Lecture l{TicketPrinterConfig::charger(), {}, {}};
            l.imprimantes = TicketPrinterService::listerImprimantesUsb();
            l.ports = TicketPrinterService::listerPortsCom();
            return l;
        },
        [this](tache::Issue<Lecture> r) {
            // Cleared on both outcomes. After a failed read etat_.config stays empty, and
            // modifier(), ecrire(), _sauvegarder() and the device tests all return at once when it
            // is, so nothing can overwrite the unread settings.
            etat_.chargement = false;
            if (!r.ok()) {
                // Settings that cannot be read are never saved over: the notice alone.
                auto* p = pu::pageLectureEchouee(QStringLiteral("Les réglages des périphériques n'ont pas pu être "
                                                                "lus : rien ne peut être enregistré. ") +
                                                 r.erreur);
                pile_->addWidget(p);
                pile_->setCurrentWidget(p);
                Q_EMIT redessine();
                return;
            }
            const TicketPrinterConfig& c = r->config;
            // setText() emits textChanged, so filling the footer also updates its counter.
            auto remplir = [this](const char* nom, const QString& t) { champ(QLatin1String(nom))->setText(t); };
            remplir("_ipCtrl", c.wifiIp);
            remplir("_portCtrl", QString::number(c.wifiPort));
            remplir("_piedCtrl", c.piedTicket);
            remplir("_cmdTailleL1Ctrl", c.afficheurCmdTailleL1);
            remplir("_cmdTailleResetCtrl", c.afficheurCmdTailleReset);
            remplir("_balancePatternCtrl", c.balancePattern);
            remplir("_tpeNomCtrl", c.tpeNom);
            remplir("_tpeGabaritCtrl", c.tpeGabaritCommande);
            remplir("_tpeMotApprouveCtrl", c.tpeMotApprouve);
            remplir("_tpeMotRefuseCtrl", c.tpeMotRefuse);
            remplir("_tpeIpCtrl", c.tpeIp);
            remplir("_tpeIpPortCtrl", QString::number(c.tpeIpPort));
            remplir("_tpeTimeoutCtrl", QString::number(c.tpeTimeoutSecondes));
            remplir("_tpeSdkLienCtrl", c.tpeSdkLien);
            etat_.imprimantes = r->imprimantes;
            etat_.portsCom = r->ports;
            // Must be set before construire(), which ends in redessiner(), and that returns
            // without drawing while there is no configuration.
            etat_.config = c;
            construire();
        });
}

// Builds the frame that stays for the life of the tab: the tab bar, one scroll area per visible
// page and the save strip. The contents of the pages and the save button are put in by
// redessiner().
void ImpressionTicketTab::construire() {
    // With no page allowed, contenu_ stays null and later calls to redessiner() do nothing, so the
    // signal is emitted here directly.
    if (_visibleKeys.isEmpty()) {
        auto* l = new QLabel(QStringLiteral("Accès restreint"), pile_);
        l->setObjectName(QStringLiteral("accesRestreint"));
        l->setAlignment(Qt::AlignCenter);
        l->setProperty("role", "secondaire");
        apparence::texte(l, 16);
        pile_->addWidget(l);
        pile_->setCurrentWidget(l);
        Q_EMIT redessine();
        return;
    }
    auto* c = new QWidget(pile_);
    contenu_ = c;
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    _sousOnglets = new BarreOnglets(c);
    _sousOnglets->setObjectName(QStringLiteral("sousOnglets"));
    const QHash<QString, icones::Glyphe> glyphes{
        {QStringLiteral("imprimante"), icones::imprimante}, {QStringLiteral("tiroir"), epd::kTiroir},
        {QStringLiteral("afficheur"), epd::kAfficheur},     {QStringLiteral("codebarre"), epd::kScanner},
        {QStringLiteral("balance"), epd::kBalance},         {QStringLiteral("tpe"), epd::kCarte}};
    pagesPile_ = new QStackedWidget(c);
    for (const Page& p : pages()) {
        const QString cle = QLatin1String(p.cle);
        // A page that is not allowed gets neither a tab nor a scroll area. Adding both in the same
        // pass keeps their indexes equal, which lets the bar's signal drive setCurrentIndex
        // directly: without the right to the drawer, the display is index 1 in both.
        if (!_visibleKeys.contains(cle)) continue;
        _sousOnglets->ajouter(glyphes.value(cle), QString::fromUtf8(p.libelle));
        // The empty widget is only a filler: the redessiner() call at the end swaps it for the
        // real page.
        auto* z = pu::zoneDefilante(new QWidget, pagesPile_);
        z->setObjectName(QStringLiteral("page_") + cle);
        zones_.insert(cle, z);
        pagesPile_->addWidget(z);
    }
    // The bar sits in its own horizontal scroll area, so the tabs stay reachable when the window
    // is too narrow for them.
    auto* barre = miseenpage::zoneDefilante(_sousOnglets, c, Qt::ScrollBarAsNeeded);
    barre->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barre->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    barre->setFixedHeight(50);
    v->addWidget(barre);
    v->addWidget(pagesPile_, 1);
    connect(_sousOnglets, &BarreOnglets::changement, pagesPile_, &QStackedWidget::setCurrentIndex);

    auto* bande = new QWidget(c);
    auto* hb = new QHBoxLayout(bande);
    hb->setContentsMargins(16, 8, 16, 12);
    auto* porteSave = new QWidget(bande);
    auto* hs = new QHBoxLayout(porteSave);
    hs->setContentsMargins(0, 0, 0, 0);
    // This stretch is item 0 of the layout and stays there, pushing the button to the right;
    // redessiner() removes everything from index 1 on.
    hs->addStretch(1);
    save_ = porteSave;
    hb->addWidget(pu::centrer(porteSave, 640, bande));
    v->addWidget(bande);
    pile_->addWidget(c);
    pile_->setCurrentWidget(c);
    redessiner();
}

// A hidden or unknown key gives -1 and is ignored. A call made before the pages are built is
// ignored too and not remembered.
void ImpressionTicketTab::montrerPage(const QString& cle) {
    const int i = int(_visibleKeys.indexOf(cle));
    if (i >= 0 && _sousOnglets) _sousOnglets->selectionner(i);
}

// Called by the pages while they are being built. setParent() hides a widget, so show() has to
// follow it. There is a single field per name: if two pages placed the same one, the last to do so
// would hold it.
ChampTexte* ImpressionTicketTab::poser(const QString& nom, QWidget* parent) {
    ChampTexte* c = champs_.value(nom);
    c->setParent(parent);
    c->show();
    return c;
}

// Rebuilds every visible page and the save button from etat_. The text fields are first moved back
// under the tab because deleting an old page would also delete the fields inside it and leave
// dangling pointers in champs_.
void ImpressionTicketTab::redessiner() {
    if (!etat_.config || !contenu_) return;
    // Read before the fields are hidden, since hiding a focused widget takes the focus away from
    // it. The pointer is only compared later, not dereferenced.
    QWidget* focus = QApplication::focusWidget();
    // The text fields outlive the pages: taken out before the old pages go.
    for (ChampTexte* c : std::as_const(champs_)) {
        c->hide();
        c->setParent(this);
    }
    for (const QString& cle : std::as_const(_visibleKeys)) {
        QScrollArea* z = zones_.value(cle);
        // Read before the page is taken out, while the scroll bar still has the old page's range.
        const int defilement = z->verticalScrollBar()->value();
        QWidget* ancien = z->takeWidget();
        z->setWidget(construirePage(cle));
        // takeWidget() hands the old page over to this code. Deletion is deferred because a redraw
        // often starts in a click handler of that very page, and the clicked widget must survive
        // until its signal returns.
        if (ancien) ancien->deleteLater();
        QPointer<QScrollArea> pz(z);
        // The position is restored on the next turn of the event loop, once the new page can have
        // been laid out; set at once, it could be clamped to a range that is still too short. With
        // z as context, the call is dropped if the scroll area goes first.
        QTimer::singleShot(0, z, [pz, defilement] {
            if (pz) pz->verticalScrollBar()->setValue(defilement);
        });
    }
    if (save_) {
        QLayout* l = save_->layout();
        while (l->count() > 1) {
            QLayoutItem* it = l->takeAt(1);
            if (QWidget* w = it->widget()) {
                // The old button leaves the strip now, so it is not seen beside the new one, but
                // its deletion is deferred: it may be the sender of the click that led here. The
                // layout item belongs to the caller after takeAt() and is deleted by hand.
                w->hide();
                w->setParent(nullptr);
                w->deleteLater();
            }
            delete it;
        }
        auto* b = new pui::BoutonAction(
            QStringLiteral("Sauvegarder"), QStringLiteral("Sauvegarde…"), icones::disquette, etat_.sauvegardeEnCours,
            [this] { _sauvegarder(); }, save_);
        b->setObjectName(QStringLiteral("sauvegarder"));
        b->setMinimumWidth(200);
        l->addWidget(b);
    }
    // Lets typing continue across a redraw. Only a text field placed on the page in front gets the
    // focus back; a button that had it was replaced and cannot.
    for (ChampTexte* c : std::as_const(champs_))
        if (c->edit() == focus && c->isVisibleTo(this)) c->edit()->setFocus();
    Q_EMIT redessine();
}

// Each redraw creates new tiles, so the last drawn state is kept by object name to animate from
// it. The first time a name is seen nothing is animated. For a tile drawn unselected and then
// chosen, the new tile starts from false and the map then holds true. Names must be unique among
// the tiles, or one would start from another's state.
void ImpressionTicketTab::suivreTuile(peripheriques_ui::Tuile* tuile) {
    const QString nom = tuile->objectName();
    if (const auto avant = tuilesDessinees_.constFind(nom); avant != tuilesDessinees_.cend())
        tuile->animerDepuis(*avant);
    tuilesDessinees_.insert(nom, tuile->selectionne());
}

// Changes the settings copy and redraws, so the widget that called this is replaced. Nothing is
// stored until a save or a device test.
void ImpressionTicketTab::modifier(const std::function<void(TicketPrinterConfig&)>& f) {
    if (!etat_.config) return;
    f(*etat_.config);
    redessiner();
}

// Same as modifier() but without the redraw: the calling widget stays in place, and other widgets
// showing the value follow only at the next redraw.
void ImpressionTicketTab::ecrire(const std::function<void(TicketPrinterConfig&)>& f) {
    if (etat_.config) f(*etat_.config);
}

// Needs a loaded configuration, which it dereferences unchecked; its caller tests for it first.
// The same holds for copierBoutique().
void ImpressionTicketTab::copierChampsTexte() {
    peripheriquesecran::copierChampsTexte(*etat_.config,
                                          [this](const char* nom) { return champ(QLatin1String(nom))->text(); });
}

void ImpressionTicketTab::copierBoutique() {
    etat_.config->boutiqueNom = nomBoutique;
    etat_.config->hotelTelephone = telephoneBoutique;
    etat_.config->hotelAdresse = adresseBoutique;
    etat_.config->devise = deviseBoutique;
}

// Follows the convention of the device results: a text is the error to show, for 5 seconds, and an
// empty optional means success, shown for 3.
void ImpressionTicketTab::bandeau(const std::optional<QString>& erreur, const QString& succes) {
    if (erreur)
        BarreMessage::afficher(this, *erreur, BarreMessage::Genre::erreur, 5000);
    else
        BarreMessage::afficher(this, succes, BarreMessage::Genre::succes, 3000);
}

void ImpressionTicketTab::_sauvegarder() {
    if (!etat_.config) return;
    copierChampsTexte();
    copierBoutique();
    etat_.sauvegardeEnCours = true;
    redessiner();
    // The worker writes this snapshot, so edits made while the save runs neither disturb it nor
    // become part of it. The text fields and shop data must therefore be copied in before this
    // line.
    const TicketPrinterConfig c = *etat_.config;
    tache::lancer(
        this,
        [c, imprimante = &imprimante_] {
            // The copy is emptied even after a partial write: the next reader sees what was stored.
            try {
                c.sauvegarder();
            } catch (...) {
                imprimante->invaliderConfig();
                // Passed on so that the task ends as failed and the handler below shows the error.
                throw;
            }
            imprimante->invaliderConfig();
        },
        [this](tache::Issue<std::monostate> r) {
            // Cleared before the redraw, which builds the new save button from this flag.
            etat_.sauvegardeEnCours = false;
            redessiner();
            if (r.ok())
                BarreMessage::afficher(this, QStringLiteral("Configuration sauvegardée"), BarreMessage::Genre::succes,
                                       4000);
            else
                BarreMessage::afficher(this, tache::texteEchec(r, QStringLiteral("Erreur lors de la sauvegarde")),
                                       BarreMessage::Genre::erreur, 5000);
        });
}

// Shared path of the device tests. `drapeau` selects the flag of PeripheriquesEtat that marks the
// test as running; callers check both that flag and the configuration first. `test` runs off the
// interface thread, so it should capture values and not touch widgets; `fin` runs after the redraw
// and receives either the result of `test` or the error.
template <class Test, class Fin>
void ImpressionTicketTab::stockerPuis(bool PeripheriquesEtat::*drapeau, Test test, Fin fin) {
    const TicketPrinterConfig c = *etat_.config;
    etat_.*drapeau = true;
    redessiner();
    tache::lancer(
        this,
        [c, test, imprimante = &imprimante_]() mutable {
            // The order matters: the settings are stored, the printer's cached copy is dropped,
            // and only then does the test run, so it reads the new values. If storing throws, the
            // test is skipped and `fin` gets the failure.
            c.sauvegarder();
            imprimante->invaliderConfig();
            return test(*imprimante);
        },
        [this, drapeau, fin](auto r) {
            // Cleared whether the task succeeded or failed; otherwise the guard at the top of the
            // test would block it from then on.
            etat_.*drapeau = false;
            redessiner();
            fin(std::move(r));
        });
}

// The running flag makes a second request during a test a no-op. Only the three text fields copied
// here are refreshed in the settings before they are stored.
void ImpressionTicketTab::_testerImpression() {
    if (!etat_.config || etat_.testImpressionEnCours) return;
    TicketPrinterConfig& c = *etat_.config;
    c.wifiIp = champ(QStringLiteral("_ipCtrl"))->text().trimmed();
    // An emptied port field becomes 9100, while "9101" gives 9101.
    c.wifiPort = peripheriquesecran::entierDecimal(champ(QStringLiteral("_portCtrl"))->text()).value_or(9100);
    c.piedTicket = champ(QStringLiteral("_piedCtrl"))->text().trimmed();
    copierBoutique();
    const QString nom = nomBoutique;
    // The clock and the shop name are read here and travel as values, so the worker does not reach
    // back into the tab.
    stockerPuis(
        &PeripheriquesEtat::testImpressionEnCours,
        [nom, t = horloge_.maintenant()](ImprimanteTicket& i) {
            return TicketPrinterService::testerImpression(i, nom, t);
        },
        [this](tache::Issue<ResultatImpression> r) {
            // Three outcomes meet here: a task that failed gives its own error, a finished test
            // may return an error text, and an empty result becomes the success message.
            bandeau(r.ok() ? *r : std::optional<QString>(r.erreur), QStringLiteral("Ticket test envoyé ✓"));
        });
}

void ImpressionTicketTab::_testerFacture() {
    if (!etat_.config || etat_.testFactureEnCours) return;
    const QString nom = nomBoutique;
    stockerPuis(
        &PeripheriquesEtat::testFactureEnCours,
        [nom, t = horloge_.maintenant()](ImprimanteTicket& i) { return i.testerFactureSecondaire(nom, t); },
        [this](tache::Issue<ResultatImpression> r) {
            bandeau(r.ok() ? *r : std::optional<QString>(r.erreur), QStringLiteral("Facture test envoyée ✓"));
        });
}

void ImpressionTicketTab::_testerTiroir() {
    if (!etat_.config || etat_.testTiroirEnCours) return;
    stockerPuis(
        &PeripheriquesEtat::testTiroirEnCours, [](ImprimanteTicket& i) { return i.ouvrirTiroir(); },
        [this](tache::Issue<ResultatImpression> r) {
            bandeau(r.ok() ? *r : std::optional<QString>(r.erreur), QStringLiteral("Tiroir ouvert ✓"));
        });
}

void ImpressionTicketTab::_testerAfficheur() {
    if (!etat_.config || etat_.testAfficheurEnCours) return;
    // The two size codes are only trimmed here; their hexadecimal form is not checked at this
    // point.
    etat_.config->afficheurCmdTailleL1 = champ(QStringLiteral("_cmdTailleL1Ctrl"))->text().trimmed();
    etat_.config->afficheurCmdTailleReset = champ(QStringLiteral("_cmdTailleResetCtrl"))->text().trimmed();
    const QString nom = nomBoutique;
    stockerPuis(
        &PeripheriquesEtat::testAfficheurEnCours,
        [nom](ImprimanteTicket& i) { return PeripheriquesPoste(i).testerAfficheur(nom); },
        [this](tache::Issue<ResultatImpression> r) {
            bandeau(r.ok() ? *r : std::optional<QString>(r.erreur), QStringLiteral("Afficheur OK ✓"));
        });
}

void ImpressionTicketTab::_testerBalance() {
    if (!etat_.config || etat_.testBalanceEnCours) return;
    etat_.config->balancePattern = champ(QStringLiteral("_balancePatternCtrl"))->text().trimmed();
    stockerPuis(
        &PeripheriquesEtat::testBalanceEnCours,
        [](ImprimanteTicket& i) { return PeripheriquesPoste(i).testerBalance(); },
        [this](tache::Issue<ResultatTestBalance> r) {
            // The scale's result carries its own verdict and wording for success as well as
            // failure. Only a failed task goes through bandeau(), whose success text can stay
            // empty because an error is present.
            if (!r.ok()) return bandeau(r.erreur, {});
            if (r->ok)
                BarreMessage::afficher(this, r->message, BarreMessage::Genre::succes, 3000);
            else
                BarreMessage::afficher(this, r->message, BarreMessage::Genre::erreur, 5000);
        });
}

// Does nothing until a port is chosen. Unlike the tests, this search stores nothing: it receives
// the port and speed held in the settings copy, so a choice not yet saved can be tried.
void ImpressionTicketTab::_detecterAfficheur() {
    if (!etat_.config || etat_.config->afficheurPort.isEmpty() || etat_.detectionAfficheurEnCours) return;
    etat_.detectionAfficheurEnCours = true;
    // The previous outcome is removed first, so it is not shown while the new search runs.
    etat_.resultatDetectionAfficheur.reset();
    redessiner();
    const QString port = etat_.config->afficheurPort;
    const qint64 baud = etat_.config->afficheurBaud;
    tache::lancer(
        this, [port, baud] { return TicketPrinterService::detecterAfficheur(port, baud); },
        [this](tache::Issue<std::optional<QString>> r) {
            etat_.detectionAfficheurEnCours = false;
            // A failed task is worded like a search without an answer: both pass an empty
            // optional.
            etat_.resultatDetectionAfficheur =
                peripheriquesecran::texteDetectionAfficheur(r.ok() ? *r : std::optional<QString>());
            redessiner();
        });
}

// Needs no configuration, since the search takes no parameter. As for the display, a failed task
// is worded like a search that found nothing.
void ImpressionTicketTab::_detecterTpe() {
    if (etat_.detectionTpeEnCours) return;
    etat_.detectionTpeEnCours = true;
    etat_.resultatDetectionTpe.reset();
    redessiner();
    tache::lancer(
        this, [] { return TicketPrinterService::detecterTpe(); },
        [this](tache::Issue<std::optional<QString>> r) {
            etat_.detectionTpeEnCours = false;
            etat_.resultatDetectionTpe = peripheriquesecran::texteDetectionTpe(r.ok() ? *r : std::optional<QString>());
            redessiner();
        });
}

void ImpressionTicketTab::_scannerBluetooth() {
    if (etat_.scanBluetoothEnCours) return;
    etat_.scanBluetoothEnCours = true;
    etat_.appareilsBluetooth.clear();
    etat_.raisonBluetooth.clear();
    redessiner();
    // Carries the devices and the reason back together, so the state is changed only in the
    // completion handler and not from the worker.
    struct Scan {
        QList<AppareilBluetooth> appareils;
        QString raison;
    };
    tache::lancer(
        this,
        [] {
            Scan s;
            s.appareils = TicketPrinterService::scannerBluetooth(&s.raison);
            return s;
        },
        [this](tache::Issue<Scan> r) {
            etat_.scanBluetoothEnCours = false;
            // Set even when the task failed, so that an empty list after a scan can be told apart
            // from a scan not yet made.
            etat_.bluetoothScanne = true;
            if (r.ok()) {
                etat_.appareilsBluetooth = r->appareils;
                etat_.raisonBluetooth = r->raison;
            }
            redessiner();
        });
}

// Refreshes the port list first filled by _init() and shared by every selector made in
// selecteurPort(). It is empty during the scan and stays empty if the scan fails.
void ImpressionTicketTab::_scannerPortsCom() {
    if (etat_.scanPortsEnCours) return;
    etat_.scanPortsEnCours = true;
    etat_.portsCom.clear();
    redessiner();
    tache::lancer(
        this, [] { return TicketPrinterService::listerPortsCom(); },
        [this](tache::Issue<QStringList> r) {
            etat_.scanPortsEnCours = false;
            if (r.ok()) etat_.portsCom = *r;
            redessiner();
        });
}

bool ImpressionTicketTab::lienTelechargementValide(const QString& lien) {
    return peripheriquesecran::lienTelechargementValide(lien);
}

// The link comes from the settings copy, not from the text field. Surrounding spaces are trimmed
// before it is opened.
void ImpressionTicketTab::ouvrirLienSdk() {
    if (!etat_.config || !lienTelechargementValide(etat_.config->tpeSdkLien)) return;
    const QString lien = etat_.config->tpeSdkLien.trimmed();
    // When the launcher plugin is available its answer is final: its error text is shown if it
    // gives one, and the desktop services are used only without the plugin.
    if (auto* l = plugins::obtenir<tolvane::UrlLauncherPlugin>()) {
        QString erreur;
        if (!l->launch(lien, &erreur) && !erreur.isEmpty())
            BarreMessage::afficher(this, erreur, BarreMessage::Genre::erreur, 5000);
        return;
    }
    QDesktopServices::openUrl(QUrl(lien));
}

// The pages name an action and this maps it to its method. There is no default case, so a compiler
// can warn when a new action is left out. Saving and the port scan do not pass here: the save
// button and the port selector call them directly.
void ImpressionTicketTab::lancer(ActionPeripherique action) {
    switch (action) {
        case ActionPeripherique::testerImpression:
            return _testerImpression();
        case ActionPeripherique::testerFacture:
            return _testerFacture();
        case ActionPeripherique::scannerBluetooth:
            return _scannerBluetooth();
        case ActionPeripherique::testerTiroir:
            return _testerTiroir();
        case ActionPeripherique::testerAfficheur:
            return _testerAfficheur();
        case ActionPeripherique::detecterAfficheur:
            return _detecterAfficheur();
        case ActionPeripherique::testerBalance:
            return _testerBalance();
        case ActionPeripherique::detecterTpe:
            return _detecterTpe();
        case ActionPeripherique::ouvrirLienSdk:
            return ouvrirLienSdk();
    }
}

// ---------------------------------------------------------------- pages

QWidget* ImpressionTicketTab::construirePage(const QString& cle) {
    // A key that matches none of the tests below would leave this null, so each key of pages()
    // needs its line here.
    QWidget* contenu = nullptr;
    // The base is private, so this conversion is possible only inside the class. The page builders
    // see just the host interface, not the tab.
    HotePeripheriques& hote = *this;
    if (cle == u"imprimante") contenu = pagesperipheriques::construireImprimante(hote);
    if (cle == u"tiroir") contenu = pagesperipheriques::construireTiroir(hote);
    if (cle == u"afficheur") contenu = pagesperipheriques::construireAfficheur(hote);
    if (cle == u"codebarre") contenu = pagesperipheriques::construireCodeBarre(hote);
    if (cle == u"balance") contenu = pagesperipheriques::construireBalance(hote);
    if (cle == u"tpe") contenu = pagesperipheriques::construireTpe(hote);
    auto* porteur = new QWidget;
    // The page follows the window's width: the printer columns stack below 700 instead of holding it wider.
    porteur->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* v = new QVBoxLayout(porteur);
    v->setContentsMargins(16, 16, 16, 16);
    // The printer page is given more room for its columns; the others use 640, the same value as
    // the save strip.
    v->addWidget(pu::centrer(contenu, cle == u"imprimante" ? 1100 : 640, porteur));
    v->addStretch(1);
    return porteur;
}

QWidget* ImpressionTicketTab::selecteurPort(const QString& choisi,
                                            std::function<void(TicketPrinterConfig&, QString)> poserPort) {
    // `poserPort` is captured by value because the selector calls it long after this function has
    // returned. The inner lambda can capture by reference since modifier() runs it before
    // returning. The selector is created without a parent, so the calling page has to place it.
    return new pui::PortComSelector(
        etat_.portsCom, choisi, etat_.scanPortsEnCours,
        [this, poserPort](const QString& p) { modifier([&](TicketPrinterConfig& c) { poserPort(c, p); }); },
        [this] { _scannerPortsCom(); });
}

// ---------------------------------------------------------------- screen

PeripheriquesScreen::PeripheriquesScreen(DatabaseService& db, const SessionUtilisateur* session,
                                         ImprimanteTicket& imprimante, const Horloge& horloge, const QString& cle,
                                         QWidget* parent)
    : EcranParametres(db, session, cle, icones::imprimante, QStringLiteral("Périphériques"), parent),
      imprimante_(imprimante),
      horloge_(horloge) {
    setObjectName(QStringLiteral("PeripheriquesScreen"));
    // The override is reached because this class's own constructor makes the call; from the base
    // constructor it would not be.
    charger();
}

// The tab is created only once the shop record has been read, because it fixes the shop texts at
// construction. Until then onglet() returns null.
void PeripheriquesScreen::charger() {
    chargerConfig([this](ConfigCave c) {
        _config = c;
        onglet_ = new ImpressionTicketTab(session(), imprimante_, c.nom, c.telephone, c.adresse, c.devise, horloge_);
        montrerContenu(onglet_);
    });
}
