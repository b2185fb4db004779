/*
 * Shows the current stock and carries out the changes asked for in its list. _charger() reads
 * products, categories and settings in one task, and afficherTab() hands them to the list with a
 * set of operations that lead back to the methods here. A write copies the service, runs through
 * tache::lancer and, when it succeeds, ends in a silent reload. Deleted products enter a history,
 * from which PileSuppressions draws the bands that undo a deletion. chargement_, lectureEchouee_
 * and dejaLu_ decide what may be shown and when a failed read is tried again.
 */
#include "screens/stock/stock_actuel_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/pages_partagees.h"
#include "core/widgets/tache.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/dialogues_stock.h"
#include "screens/stock/stock_actuel_tab.h"
#include "screens/shared/stock_regles.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ecranstock {

// What one load reads.
struct Chargement {
    // Empty when the products could not be read; the whole load then counts as failed, whatever
    // else was read.
    std::optional<DonneesStock> donnees;
    QList<StockCategorie> categories;
    bool magasinActif = false;
    TicketPrinterConfig peripheriques;
    ConfigCave config;
    QList<Emballage> emballages;
};

QList<qint64> idsDe(const QList<StockProduit>& produits) {
    QList<qint64> ids;
    ids.reserve(produits.size());
    for (const StockProduit& p : produits) ids << p.id;
    return ids;
}

}  // namespace ecranstock

StockActuelScreen::StockActuelScreen(DatabaseService* db, const SessionShell* session,
                                     HistoriqueSuppressions& historique, ImprimanteTicket& imprimante, QWidget* parent,
                                     DialoguesSysteme& dialogues, const Horloge& horloge,
                                     FabriqueTransfert fabriqueTransfert)
    : QWidget(parent),
      db_(db),
      session_(session),
      historique_(historique),
      imprimante_(imprimante),
      dialogues_(dialogues),
      horloge_(horloge),
      fabriqueTransfert_(std::move(fabriqueTransfert)) {
    // construire() has to run first, since it creates the pile_ that reconstruire() fills.
    // service_ stays empty without a database, which is why the write methods test it before use.
    setObjectName(QStringLiteral("StockActuelScreen"));
    construire();
    // First step: the service, the history of this run, the first load.
    if (db_) service_.emplace(*db_, session_);
    pile_->reconstruire();
    // A change of the database leads to a new read just when the last one failed and no visible
    // load is running. lectureEchouee_ stays true until a read succeeds, so a retry that fails
    // leaves the next change free to try again. The queued connection runs this from the event
    // loop, not inside the code that emitted the signal.
    if (db_)
        connect(
            db_, &DatabaseService::changed, this,
            [this] {
                if (lectureEchouee_ && !chargement_ && db_->estConnecte()) _charger(true);
            },
            Qt::QueuedConnection);
    _charger(false);
}

StockActuelScreen::~StockActuelScreen() = default;

void StockActuelScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    const BarreTitre titre = barreTitre(this, icones::inventaire, QStringLiteral("Stock actuel"));
    titre.barre->setObjectName(QStringLiteral("titreStockActuel"));
    titre.disposition->setSpacing(10);
    actualiser_ = ::boutonActualiser(titre.barre, QStringLiteral("actualiserStock"), [this] { _charger(false); });
    titre.disposition->addWidget(actualiser_);
    v->addWidget(titre.barre);

    // A failed read says so and keeps what was shown; it is read again when the link returns.
    bandeauLecture_ = new QLabel(this);
    bandeauLecture_->setObjectName(QStringLiteral("lectureStockEchouee"));
    bandeauLecture_->setWordWrap(true);
    bandeauLecture_->hide();
    v->addWidget(bandeauLecture_);

    corps_ = new QVBoxLayout();
    corps_->setContentsMargins(0, 0, 0, 0);
    v->addLayout(corps_, 1);

    // Kept out of the layouts: it floats over the bottom right corner and gets its place from
    // placerPile() and reconstruire().
    pile_ = new PileSuppressions(this);
}

bool StockActuelScreen::correctionOfferte() const {
    // As the service judges it: the support account, or the "Corrections" sub-right (the opening
    // stock of a new shop is entered this way by its first administrator).
    return session_ && (droits::estSupport(*session_) || droits::possede(session_, Droit::corrections));
}

// A load that is not silent hides the list, shows the indicator and, if the read is good, ends in
// a newly made list. A silent one leaves the list in place and gives it the new rows. After a
// failed read both keep the old rows.
void StockActuelScreen::_charger(bool silent) {
    if (!silent) {
        chargement_ = true;
        // The list stays until a good read replaces it: a failed read shows it again as it was.
        if (tab_) tab_->hide();
        if (!indicateur_) {
            indicateur_ = new QWidget(this);
            auto* c = new QVBoxLayout(indicateur_);
            c->addStretch(1);
            c->addWidget(new Indicateur(36, {}, indicateur_), 0, Qt::AlignHCenter);
            c->addStretch(1);
            corps_->addWidget(indicateur_, 1);
        }
        indicateur_->show();
        pile_->raise();  // the undo history stays at hand while loading
    }
    // Without a database nothing is read: the list gets no products and the settings as the fields
    // hold them.
    if (!db_) {
        chargement_ = false;
        afficherTab(DonneesStockTab{
            {}, categories_, emballages_, magasinActif_, balanceActive_, seuilDefaut_, qteCasierActif_});
        return;
    }
    // The work function captures the database and the printer by pointer and not the screen, so it
    // reaches none of the screen's widgets or fields.
    DatabaseService* db = db_;
    tache::lancer(
        this,
        [db, imprimante = &imprimante_] {
            ecranstock::Chargement c;
            StockService stock(*db, nullptr);  // reads only
            ParametresLecture parametres(*db);
            c.donnees = stock.getData();
            c.categories = stock.getCategories();
            c.magasinActif = stock.getMagasinActif();
            c.peripheriques = imprimante->config();
            c.config = parametres.getConfig();
            c.emballages = parametres.getEmballages();
            return c;
        },
        [this, silent](tache::Issue<ecranstock::Chargement> r) {
            // The products and the configuration are read together or not at all: alerts and
            // columns are never recomputed from default settings.
            lectureEchouee_ = !r.ok() || !r->donnees || r->config.lectureEchouee();
            // After a failure the categories, packagings and settings keep the values of the last
            // good read. dejaLu_ stays true from the first good read on and selects between the
            // two banner texts below.
            if (!lectureEchouee_) {
                categories_ = r->categories;
                magasinActif_ = r->magasinActif;
                balanceActive_ = r->peripheriques.decodePoids();
                emballages_ = r->emballages;
                seuilDefaut_ = r->config.seuilStockMinimumDefaut;
                qteCasierActif_ = r->config.qteCasierActif;
                dejaLu_ = true;
            }
            bandeauLecture_->setText(
                dejaLu_
                    ? QStringLiteral("Le stock n'a pas pu être relu : les chiffres affichés sont ceux de la dernière "
                                     "lecture. Nouvel essai dès le retour de la liaison avec le serveur.")
                    : QStringLiteral("Le stock n'a pas pu être lu : la liaison avec le serveur est perdue. "
                                     "Nouvel essai dès son retour, ou touchez « Actualiser »."));
            bandeauLecture_->setVisible(lectureEchouee_);
            chargement_ = false;
            ++chargementsTermines_;
            // Passing no data shows the existing list again with the rows it holds; chargement_
            // had to be cleared first, as afficherTab() returns at once while it is set.
            if (lectureEchouee_) return afficherTab(std::nullopt);
            // A full reload starts the list afresh (filters, selection, scrolling).
            if (!silent && tab_) {
                // tab_ is cleared at once so that afficherTab() builds a new list; the old widget
                // lives on until the event loop deletes it.
                tab_->deleteLater();
                tab_ = nullptr;
            }
            afficherTab(DonneesStockTab{r->donnees->produits, categories_, emballages_, magasinActif_, balanceActive_,
                                        seuilDefaut_, qteCasierActif_});
        });
}

// The static empty list gives the reference something to stand on before any list exists. A full
// reload replaces tab_ and the model with it, so the reference is not to be kept across a load.
const QList<StockProduit>& StockActuelScreen::produits() const {
    static const QList<StockProduit> aucun;
    return tab_ ? tab_->modele()->tous() : aucun;
}

// nullopt means that there are no new rows: an existing list is shown again as it is, and none is
// created.
void StockActuelScreen::afficherTab(std::optional<DonneesStockTab> donnees) {
    if (chargement_) return;
    if (indicateur_) indicateur_->hide();
    // Before any good read there is nothing to show: no "0 produit" for a catalogue never read.
    if (db_ && !dejaLu_) {
        if (tab_) tab_->hide();
        return;
    }
    OperationsStock ops;
    // The operations hold a guarded pointer: once the screen is gone a call does nothing, and the
    // completion function passed with it is not called either.
    QPointer<StockActuelScreen> g(this);
    ops.saveProduit = [g](const SaisieProduit& s, std::function<void(bool)> f) {
        if (g) g->_saveProduit(s, std::move(f));
    };
    ops.showFormDefectueux = [g](const StockProduit& p) {
        if (g) g->_showFormDefectueux(p);
    };
    ops.supprimerProduit = [g](const StockProduit& p) {
        if (g) g->_supprimerProduit(p);
    };
    ops.supprimerProduitsLot = [g](const QList<StockProduit>& l, std::function<void(bool)> f) {
        if (g) g->_supprimerProduitsLot(l, std::move(f));
    };
    ops.toggleDecouvert = [g](qint64 id, bool v) {
        if (g) g->_toggleDecouvert(id, v);
    };
    ops.tousDecouvert = [g](bool v) {
        if (g) g->_tousDecouvert(v);
    };
    ops.toggleVenduAuPoids = [g](qint64 id, bool v) {
        if (g) g->_toggleVenduAuPoids(id, v);
    };
    ops.setCodeBalance = [g](qint64 id, const QString& c) {
        if (g) g->_setCodeBalance(id, c);
    };
    ops.addCategorie = [g](const QString& n, FinAjoutCategorie f) {
        if (g) g->_addCategorie(n, std::move(f));
    };
    ops.deleteCategorie = [g](qint64 id, const QString& n, std::function<void(SuppressionCategorie)> f) {
        if (g) g->_deleteCategorie(id, n, std::move(f));
    };
    // Left empty without the right, as ouvrirTransfert below is without an active warehouse. The
    // set is built again after each load, so a change of the warehouse setting reaches an existing
    // list too.
    if (correctionOfferte())
        ops.corrigerStock = [g](qint64 id, const QString& o, double q, const QString& m, std::function<void()> f) {
            if (g) g->_corrigerStock(id, o, q, m, std::move(f));
        };
    if (magasinActif_)
        ops.ouvrirTransfert = [g] {
            if (g) g->_ouvrirTransfert();
        };
    if (!tab_) {
        // A list appears only with rows read (or without a database at all).
        if (!donnees) return;
        tab_ = new StockActuelTab(db_, session_, std::move(ops), this, dialogues_, horloge_);
        tab_->definirDonnees(*donnees);
        corps_->addWidget(tab_, 1);
    } else {
        tab_->definirOperations(std::move(ops));
        // Without a new read the rows stay as the model holds them, pictures changed since included.
        if (donnees) tab_->definirDonnees(*donnees);
    }
    tab_->show();
    // A list created just now lies above its older siblings and would cover the pile, which is
    // therefore raised again.
    pile_->raise();
}

// --- Writes

void StockActuelScreen::_saveProduit(const SaisieProduit& s, std::function<void(bool)> fini) {
    // Without a service the caller still gets its answer, so whatever waits for the end of the
    // save is released.
    if (!service_) return fini(false);
    // The task works on its own copy of the service, so it does not depend on service_ while it
    // runs; the other writes do the same.
    StockService svc = *service_;
    tache::lancer(
        this, [svc, s]() mutable { return svc.saveProduit(s); },
        [this, fini, cree = !s.id](tache::Issue<qint64> r) {
            // A missing id means a new product, which selects the message. A failure shows none
            // here: fini(false) leaves that to the caller.
            const bool ok = r.ok();
            if (ok) {
                _charger(true);
                BarreMessage::succes(this, cree ? QStringLiteral("Produit créé") : QStringLiteral("Produit modifié"));
            }
            fini(ok);
        });
}

// The product is captured whole and not by its id alone, because the undo entry needs its data to
// restore it after the deletion.
void StockActuelScreen::_supprimerProduit(const StockProduit& p) {
    QPointer<StockActuelScreen> g(this);
    confirmer(this,
              {QStringLiteral("Supprimer ce produit ?"),
               QStringLiteral(
                   "Le produit \"%1\" sera supprimé du stock.\nVous pourrez annuler cette suppression juste après.")
                   .arg(p.nom),
               QStringLiteral("Supprimer")},
              [g, p](bool oui) {
                  // The screen may have gone while the question was open, hence the guard before
                  // anything else is touched.
                  if (!oui || !g || !g->service_) return;
                  StockService svc = *g->service_;
                  tache::lancer(
                      g, [svc, id = p.id]() mutable { return svc.supprimerProduit(id); },
                      [g, p](tache::Issue<std::monostate> r) {
                          if (!r.ok())
                              return void(BarreMessage::echec(g, r, QStringLiteral("Erreur lors de la suppression")));
                          g->_charger(true);
                          g->_ajouterSuppression({p});
                      });
              })
        ->setObjectName(QStringLiteral("confirmationSuppression"));
}

// The selection becomes one history entry, so a single undo restores all of it. fini(false)
// answers a refusal and a failure alike; fini(true) comes once the reload is started and the entry
// added.
void StockActuelScreen::_supprimerProduitsLot(const QList<StockProduit>& produits, std::function<void(bool)> fini) {
    QPointer<StockActuelScreen> g(this);
    confirmer(
        this,
        {QStringLiteral("Supprimer la sélection ?"),
         QStringLiteral("%1 produit(s) seront supprimés du stock.\nVous pourrez annuler cette suppression juste après.")
             .arg(produits.size()),
         QStringLiteral("Supprimer")},
        [g, produits, fini](bool oui) {
            if (!g) return;
            if (!oui || !g->service_) return fini(false);
            StockService svc = *g->service_;
            tache::lancer(
                g, [svc, ids = ecranstock::idsDe(produits)]() mutable { return svc.supprimerProduitsLot(ids); },
                [g, produits, fini](tache::Issue<std::monostate> r) {
                    if (!r.ok()) {
                        BarreMessage::echec(g, r, QStringLiteral("Erreur lors de la suppression"));
                        return fini(false);
                    }
                    g->_charger(true);
                    g->_ajouterSuppression(produits);
                    fini(true);
                });
        })
        ->setObjectName(QStringLiteral("confirmationSuppression"));
}

// The result is not looked at: the reload runs after a failure too, so the list goes back to the
// stored value instead of keeping the one asked for. The two switches below follow the same rule.
void StockActuelScreen::_toggleDecouvert(qint64 id, bool valeur) {
    if (!service_) return;
    StockService svc = *service_;
    tache::lancer(
        this, [svc, id, valeur]() mutable { svc.setVenteADecouvert(id, valeur); },
        [this](tache::Issue<std::monostate>) { _charger(true); });
}

void StockActuelScreen::_tousDecouvert(bool valeur) {
    if (!service_) return;
    StockService svc = *service_;
    tache::lancer(
        this, [svc, valeur]() mutable { return svc.setTousVenteADecouvert(valeur); },
        [this](tache::Issue<std::monostate>) { _charger(true); });
}

void StockActuelScreen::_toggleVenduAuPoids(qint64 id, bool valeur) {
    if (!service_) return;
    StockService svc = *service_;
    tache::lancer(
        this, [svc, id, valeur]() mutable { svc.setVenduAuPoids(id, valeur); },
        [this](tache::Issue<std::monostate>) { _charger(true); });
}

// Unlike the switches above, a failure is reported and starts no reload, so the list is left as it
// stands.
void StockActuelScreen::_setCodeBalance(qint64 id, const QString& code) {
    if (!service_) return;
    StockService svc = *service_;
    tache::lancer(
        this, [svc, id, code]() mutable { svc.setCodeBalance(id, code); },
        [this](tache::Issue<std::monostate> r) {
            if (r.ok())
                _charger(true);
            else
                BarreMessage::echec(this, r, QStringLiteral("Erreur lors de l'enregistrement"));
        });
}

// fini carries no result: it says that the attempt is over, while the message bar tells how it
// ended. Without a service or a session it is called at once and no message appears.
void StockActuelScreen::_corrigerStock(qint64 id, const QString& origine, double quantite, const QString& motif,
                                       std::function<void()> fini) {
    if (!service_ || !session_) return fini();
    StockService svc = *service_;
    tache::lancer(
        this,
        [svc, id, origine, quantite, motif]() mutable {
            // The service checks the right itself and writes the signed-in user's name and id.
            return svc.corrigerStockManuel(origine, motif, id, Quantite::depuisDouble(quantite));
        },
        [this, fini](tache::Issue<Quantite> r) {
            if (r.ok()) {
                _charger(true);
                BarreMessage::succes(this, QStringLiteral("Stock corrigé"));
            } else {
                BarreMessage::echec(this, r, QStringLiteral("Erreur lors de la correction"));
            }
            fini();
        });
}

// The error text goes to fini and is not shown here. It is passed after a success as well, so the
// caller must go by the first argument.
void StockActuelScreen::_addCategorie(const QString& nom, FinAjoutCategorie fini) {
    if (!service_) return fini(false, QString());
    StockService svc = *service_;
    tache::lancer(
        this, [svc, nom]() mutable { return svc.addCategorie(nom); },
        [this, fini](tache::Issue<std::monostate> r) {
            const bool ok = r.ok();
            if (ok) _charger(true);
            fini(ok, tache::texteEchec(r, QString()));
        });
}

// There are two levels of failure: the task itself can fail, or it can end normally with a result
// whose ok is false. The reload depends on the second, and the caller receives the whole result.
void StockActuelScreen::_deleteCategorie(qint64 id, const QString& nom,
                                         std::function<void(SuppressionCategorie)> fini) {
    if (!service_) return fini({});
    StockService svc = *service_;
    tache::lancer(
        this, [svc, id, nom]() mutable { return svc.deleteCategorie(id, nom); },
        [this, fini](tache::Issue<SuppressionCategorie> r) {
            // A failed task becomes a default result, the same answer as without a service.
            const SuppressionCategorie s = r.ok() ? *r : SuppressionCategorie{};
            if (s.ok) _charger(true);
            fini(s);
        });
}

// --- Defective withdrawal

void StockActuelScreen::_showFormDefectueux(const StockProduit& p) {
    // Screen, dialog and form can end at different times. The dialog may be closed while the save
    // runs, so it and the screen are held by guarded pointers; a save that succeeds afterwards
    // still reloads the stock and shows its message.
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 340));
    d->setObjectName(QStringLiteral("formDefectueux"));
    d->definirTitre(icones::avertissement, QStringLiteral("Retrait produit défectueux"), RoleCouleur::avertissement);
    QPointer<StockActuelScreen> g(this);
    QPointer<DialogueSuperpose> dialogue(d);
    auto* f = new FormMouvement(
        p,
        [g, dialogue, p](double q, const QString& motif, std::function<void(bool)> fini) {
            if (!g || !g->service_ || !g->session_) return fini(false);
            StockService svc = *g->service_;
            tache::lancer(
                g,
                [svc, motif, id = p.id, q]() mutable {
                    return svc.saveMouvement(motif, id, Quantite::depuisDouble(q));
                },
                [g, dialogue, fini](tache::Issue<Quantite> r) {
                    // The dialog stays open with what was typed, and fini(false) unlocks the form
                    // for another try. If it was closed meanwhile, no warning appears.
                    if (!r.ok()) {
                        if (dialogue)
                            stockdialogues::dialogAvertissement(dialogue, QStringLiteral("Erreur"),
                                                                QStringLiteral("Erreur"));
                        return fini(false);
                    }
                    if (dialogue) dialogue->fermer(1);
                    g->_charger(true);
                    BarreMessage::succes(g, QStringLiteral("Retrait défectueux enregistré"));
                    fini(true);
                });
        },
        d->carte());
    d->contenu()->addWidget(f);
    connect(f, &FormMouvement::annule, d, [d] { d->fermer(0); });
    d->ouvrir();
    f->champQuantite()->setFocus(Qt::OtherFocusReason);
}

FormMouvement::FormMouvement(const StockProduit& p, Envoyer envoyer, QWidget* parent)
    : QWidget(parent), envoyer_(std::move(envoyer)) {
    setObjectName(QStringLiteral("FormMouvement"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto* boite = new QFrame(this);
    boite->setObjectName(QStringLiteral("boiteProduit"));
    auto* h = new QHBoxLayout(boite);
    h->setContentsMargins(10, 10, 10, 10);
    auto* icone = new QLabel(boite);
    icones::poser(icone, icones::inventaire, RoleCouleur::texteSecondaire, 20);
    h->addWidget(icone);
    auto* nom = new QLabel(p.nom, boite);
    apparence::texte(nom, 0, 700);
    nom->setWordWrap(true);
    h->addWidget(nom, 1);
    auto* stock = new QLabel(QStringLiteral("Stock : ") + stockecran::quantiteEtUnite(p.stockActuel, p.unite), boite);
    stock->setObjectName(QStringLiteral("stockProduit"));
    h->addWidget(stock);
    v->addWidget(boite);
    quantite_ = new QLineEdit(this);
    quantite_->setObjectName(QStringLiteral("quantiteDefectueux"));
    // With the unit "kg" this reads "Quantité (kg) *", without a unit "Quantité *".
    quantite_->setPlaceholderText(QStringLiteral("Quantité") +
                                  (p.unite.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(p.unite)) +
                                  QStringLiteral(" *"));
    quantite_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    v->addWidget(quantite_);
    motif_ = new QPlainTextEdit(this);
    motif_->setObjectName(QStringLiteral("motifDefectueux"));
    motif_->setPlaceholderText(QStringLiteral("Motif / raison *"));
    motif_->setTabChangesFocus(true);
    motif_->setFixedHeight(2 * motif_->fontMetrics().lineSpacing() + 24);
    v->addWidget(motif_);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
    annuler->setProperty("variante", "texte");
    enregistrer_ = new QPushButton(QStringLiteral("Enregistrer"), this);
    enregistrer_->setObjectName(QStringLiteral("enregistrerDefectueux"));
    // A child of the button, so it is drawn over it; _submit() centres it, since the button has
    // its final size by then.
    anneau_ = new Indicateur(RoleCouleur::surAccent, 16, enregistrer_);
    anneau_->hide();
    actions->addWidget(annuler);
    actions->addWidget(enregistrer_);
    v->addLayout(actions);
    connect(annuler, &QPushButton::clicked, this, &FormMouvement::annule);
    connect(enregistrer_, &QPushButton::clicked, this, &FormMouvement::_submit);
}

// Nothing is sent, and nothing is said, unless the quantity is above zero and the reason holds
// more than blanks. Text that cannot be read as a quantity falls back to the default Quantite
// before the test.
void FormMouvement::_submit() {
    if (enCours_) return;
    const double q = lireQuantiteSaisie(quantite_->text()).value_or(Quantite()).enDouble();
    if (q <= 0) return;
    const QString motif = motif_->toPlainText().trimmed();
    if (motif.isEmpty()) return;
    // Set before envoyer_() is called, because the answer can come at once, as it does without a
    // service. Set afterwards, the flag would stay true and lock the form.
    enCours_ = true;
    enregistrer_->setEnabled(false);
    anneau_->move((enregistrer_->width() - anneau_->width()) / 2, (enregistrer_->height() - anneau_->height()) / 2);
    anneau_->show();
    // After a success the dialog is closed before the answer arrives, so the form may be gone with
    // it. The outcome is ignored: the form is unlocked either way, and closing is left to the
    // screen.
    QPointer<FormMouvement> garde(this);
    envoyer_(q, motif, [garde](bool) {
        if (!garde) return;
        garde->enCours_ = false;
        garde->enregistrer_->setEnabled(true);
        garde->anneau_->hide();
    });
}

// --- Transfer

void StockActuelScreen::_ouvrirTransfert() {
    const QSize zone = window()->size();
    const int dispoL = zone.width() - 48, dispoH = zone.height() - 48;
    // The aim is 92 % of the free width, at least 1300, but the free width itself is the limit and
    // so is applied last. A window 1280 wide leaves 1232: 1133 is raised to 1300, then cut to
    // 1232.
    const int largeur = std::min(std::max(int(dispoL * 0.92), 1300), dispoL);
    // The same with 85 % and 900: a window 1080 high leaves 1032, 877 is raised to 900, and the
    // content below gets a minimum height of 810.
    const int hauteur = std::min(std::max(int(dispoH * 0.85), 900), dispoH);
    auto* d = new DialogueSuperpose(this, std::max(200, largeur - 48));
    d->setObjectName(QStringLiteral("dialogueTransfert"));
    d->definirFermableDehors(false);
    QPointer<StockActuelScreen> g(this);
    QPointer<DialogueSuperpose> dialogue(d);
    // The way out given to the transfer widget. Dialog and screen are tested apart, so a finished
    // transfer still reloads the stock when the dialog has already gone.
    auto fermer = [g, dialogue](bool transfere) {
        if (dialogue) dialogue->fermer(transfere ? 1 : 0);
        if (transfere && g) g->_charger(true);
    };
    QWidget* contenu = nullptr;
    // The factory may be absent or may return null; both cases lead to the placeholder page, which
    // then needs a close button of its own.
    if (fabriqueTransfert_ && db_)
        contenu = fabriqueTransfert_(produits(), *db_, session_ ? session_->userId() : std::nullopt, fermer);
    if (!contenu) {
        contenu = new EcranEnConstruction(d->carte());
        auto* bouton = new QPushButton(QStringLiteral("Fermer"), d->carte());
        bouton->setProperty("variante", "texte");
        connect(bouton, &QPushButton::clicked, d, [fermer] { fermer(false); });
        d->ajouterAction(bouton);
    }
    // The factory is given no parent, so the widget is attached here and the dialog's card becomes
    // its owner.
    contenu->setParent(d->carte());
    contenu->setMinimumHeight(std::max(200, hauteur - 90));
    d->contenu()->addWidget(contenu);
    d->ouvrir();
}

// --- Undo history

void StockActuelScreen::_ajouterSuppression(const QList<StockProduit>& produits) {
    historique_.ajouter(produits);
    // Set before reconstruire(), which reads it: the pile opens so that the new band is seen at
    // once.
    pileOuverte_ = true;
    pile_->reconstruire();
}

// Hides the band without dropping the entry, which still counts in the badge and comes back when
// the pile is closed and opened again.
void StockActuelScreen::_masquerEntree(int index) {
    if (historique_.masquer(index)) pile_->reconstruire();
}

void StockActuelScreen::basculerPile() {
    pileOuverte_ = !pileOuverte_;
    if (pileOuverte_) historique_.toutMontrer();
    pile_->reconstruire();
}

void StockActuelScreen::_restaurerEntree(int index) {
    const QList<SuppressionEntry>& h = historique_.entrees();
    if (index < 0 || index >= h.size() || !service_) return;
    // A copy, because h refers to the live history, which can change while the restore runs.
    const QList<StockProduit> produits = h.at(index).produits;
    StockService svc = *service_;
    tache::lancer(
        this, [svc, produits]() mutable { return svc.restaurerProduits(produits); },
        [this, ids = ecranstock::idsDe(produits)](tache::Issue<std::monostate> r) {
            // The entry is still in the history after a failure, so the undo can be tried again.
            if (!r.ok()) return void(BarreMessage::echec(this, r, QStringLiteral("Erreur lors de l'annulation")));
            // The entry may have moved while the restore ran.
            historique_.retirer(ids);
            pile_->reconstruire();
            _charger(true);
            BarreMessage::succes(this, QStringLiteral("Suppression annulée"));
        });
}

void StockActuelScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placerPile();
}

void StockActuelScreen::placerPile() {
    if (!pile_) return;
    pile_->adjustSize();
    const QSize s = pile_->sizeHint();
    // Keeps 16 pixels to the right and bottom edges: in a screen of 1000 by 700, a pile of 300 by
    // 200 stands at 684, 484.
    pile_->setGeometry(width() - s.width() - 16, height() - s.height() - 16, s.width(), s.height());
    pile_->raise();
}

// --- The pile

namespace ecranstock {

// One band of the pile: headline, preview, "ANNULER" and the close icon on a green box.
class BandeSuppression : public QFrame {
public:
    BandeSuppression(const SuppressionEntry& e, QWidget* parent, std::function<void()> restaurer,
                     std::function<void()> masquer)
        : QFrame(parent) {
        setObjectName(QStringLiteral("bandeSuppression"));
        setMaximumWidth(480);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(14, 8, 6, 8);
        h->setSpacing(8);
        auto* textes = new QVBoxLayout();
        textes->setSpacing(1);
        titre_ = new QLabel(PileSuppressions::titreBande(e), this);
        titre_->setObjectName(QStringLiteral("titreBande"));
        textes->addWidget(titre_);
        apercu_ = PileSuppressions::apercuBande(e);
        if (!apercu_.isEmpty()) {
            auto* l = new QLabel(this);
            l->setObjectName(QStringLiteral("apercuBande"));
            // Measured with the label's own font and cut at 300 pixels; the full text stays in the
            // tooltip and in apercu_, which is what PileSuppressions::bandes() returns.
            l->setText(l->fontMetrics().elidedText(apercu_, Qt::ElideRight, 300));
            l->setToolTip(apercu_);
            textes->addWidget(l);
        }
        h->addLayout(textes, 1);
        auto* annuler = new QPushButton(QStringLiteral("ANNULER"), this);
        annuler->setObjectName(QStringLiteral("annulerSuppression"));
        annuler->setCursor(Qt::PointingHandCursor);
        QObject::connect(annuler, &QPushButton::clicked, this, std::move(restaurer));
        h->addWidget(annuler);
        auto* fermer = new QToolButton(this);
        fermer->setObjectName(QStringLiteral("masquerSuppression"));
        fermer->setIcon(icones::icone(icones::fermer, RoleCouleur::surAccent));
        fermer->setIconSize(QSize(18, 18));
        fermer->setAutoRaise(true);
        QObject::connect(fermer, &QToolButton::clicked, this, std::move(masquer));
        h->addWidget(fermer);
    }
    QString titre() const { return titre_->text(); }
    QString apercu() const { return apercu_; }

private:
    QLabel* titre_;
    QString apercu_;
};

}  // namespace ecranstock

PileSuppressions::PileSuppressions(StockActuelScreen* ecran) : QWidget(ecran), ecran_(ecran) {
    setObjectName(QStringLiteral("pileSuppressions"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    // The bands have a layout of their own, so reconstruire() can empty it without touching the
    // row of the round button.
    bandes_ = new QVBoxLayout();
    bandes_->setSpacing(6);
    v->addLayout(bandes_);
    auto* ligne = new QHBoxLayout();
    ligne->addStretch(1);
    bouton_ = new QToolButton(this);
    bouton_->setObjectName(QStringLiteral("restaurerSuppressions"));
    bouton_->setFixedSize(56, 56);
    bouton_->setIcon(icones::icone(icones::restaurerCorbeille, RoleCouleur::surAccent));
    bouton_->setIconSize(QSize(28, 28));
    bouton_->setCursor(Qt::PointingHandCursor);
    badge_ = new QLabel(bouton_);
    badge_->setObjectName(QStringLiteral("badgeSuppressions"));
    badge_->setAlignment(Qt::AlignCenter);
    // In a button 56 wide, a badge of 20 starting at 36 sits flush in the top right corner.
    badge_->setGeometry(36, 0, 20, 20);
    ligne->addWidget(bouton_);
    v->addLayout(ligne);
    connect(bouton_, &QToolButton::clicked, ecran_, &StockActuelScreen::basculerPile);
}

QString PileSuppressions::titreBande(const SuppressionEntry& e) {
    return e.produits.size() == 1 ? QStringLiteral("Produit supprimé")
                                  : QStringLiteral("%1 produits supprimés").arg(e.produits.size());
}

// Names the first three products and counts the others. Five products A to E give "A, B, C +2
// autres", four give "A, B, C +1 autre" without the plural, and up to three give the names alone.
QString PileSuppressions::apercuBande(const SuppressionEntry& e) {
    QStringList noms;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, e.produits.size()); ++i) noms << e.produits.at(i).nom;
    QString t = noms.join(QStringLiteral(", "));
    const qsizetype autres = e.produits.size() - 3;
    if (autres > 0) t += QStringLiteral(" +%1 autre%2").arg(autres).arg(autres >= 2 ? QStringLiteral("s") : QString());
    return t;
}

QString PileSuppressions::badge() const { return badge_->text(); }

QList<QPair<QString, QString>> PileSuppressions::bandes() const {
    QList<QPair<QString, QString>> r;
    // In layout order; the bands on their way out have left the layout.
    for (int i = 0; i < bandes_->count(); ++i)
        if (auto* b = dynamic_cast<ecranstock::BandeSuppression*>(bandes_->itemAt(i)->widget()))
            r.push_back({b->titre(), b->apercu()});
    return r;
}

void PileSuppressions::reconstruire() {
    // takeAt() hands over the layout item, which is deleted here, while its widget is a separate
    // object. That one is hidden now because deleteLater() keeps it until the event loop runs;
    // deleting it directly could destroy a band while a click on one of its buttons is still being
    // handled.
    while (QLayoutItem* i = bandes_->takeAt(0)) {
        if (QWidget* w = i->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete i;
    }
    const QList<SuppressionEntry>& h = ecran_->historique().entrees();
    if (ecran_->pileOuverte())
        for (qsizetype i = 0; i < h.size(); ++i) {
            // Hidden entries are skipped but still counted by i, because the callbacks need the
            // index in the history and not the position on screen. With three entries and the
            // first hidden, the two bands carry 1 and 2.
            if (h.at(i).masquee) continue;
            auto* b = new ecranstock::BandeSuppression(
                h.at(i), this, [e = ecran_, i] { e->restaurerEntree(int(i)); },
                [e = ecran_, i] { e->masquerEntree(int(i)); });
            bandes_->addWidget(b, 0, Qt::AlignRight);
            // A child added to a visible parent starts hidden, and a layout leaves hidden widgets
            // out of its size, so without this the sizeHint() below could come out too small.
            b->show();
        }
    // Hidden entries count too, since they can still be restored.
    badge_->setText(QString::number(h.size()));
    setVisible(!h.isEmpty());
    adjustSize();
    const QSize s = sizeHint();
    setGeometry(ecran_->width() - s.width() - 16, ecran_->height() - s.height() - 16, s.width(), s.height());
    raise();
}
