/*
 * Shows whether the database is connected and lets the user test or save another server address.
 * The dialog gathers its widgets in one small structure, copied into each handler, and runs the
 * test and the save as tasks whose callbacks put the outcome back into those widgets. The login
 * button opens that dialog and paints the connection state itself. Banner and button both listen
 * to the service's change signal through queued connections, and the service is held by reference,
 * so it must outlive them and the running tasks.
 */
#include "screens/auth/config_serveur.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "services/commun/database_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kRouge(0xC6, 0x28, 0x28);

// The label holds rich text: the icon is a character of the icon font inside a span, so the host
// has to be escaped or its characters could be read as markup.
void majBandeau(QLabel* bandeau, DatabaseService& db) {
    const bool ok = db.estConnecte();
    bandeau->setText(QStringLiteral("<span style=\"font-family:'Material Icons'; font-size:16px\">%1</span>&nbsp; %2")
                         .arg(icones::texte(ok ? icones::coche : icones::erreur),
                              (ok ? QStringLiteral("Connecté à ") : QStringLiteral("Non connecté — hôte : ")) +
                                  db.hoteServeur().toHtmlEscaped()));
    apparence::proprieteStyle(bandeau, "connecte", ok);
}

// The dialog's fields and buttons, shared by its handlers.
struct VueConfigServeur {
    DialogueSuperpose* d = nullptr;
    QLineEdit* champ = nullptr;
    QPushButton* tester = nullptr;
    Indicateur* spin = nullptr;
    QLabel* resultat = nullptr;
    QPushButton* annuler = nullptr;
    QPushButton* enregistrer = nullptr;
    // Shared because the structure is copied by value into the handlers: with a plain bool, each
    // copy would keep its own and the handler for text changes would not see that a save is
    // running.
    std::shared_ptr<bool> enregistrement = std::make_shared<bool>(false);
};

// Saving needs a non-blank address and no save under way. An address of three spaces trims to
// nothing, so the button stays off.
void majBoutonsServeur(const VueConfigServeur& v) {
    v.enregistrer->setEnabled(!*v.enregistrement && !v.champ->text().trimmed().isEmpty());
}

// A connection tried to the typed address, its outcome shown under the field.
void testerServeur(const VueConfigServeur& v, DatabaseService& db) {
    const QString hote = v.champ->text().trimmed();
    if (hote.isEmpty()) return;
    v.tester->setEnabled(false);
    v.spin->show();
    v.resultat->hide();
    // The task works on its own copy of the address, so typing during the test does not change
    // what is being tested.
    tache::lancer(
        v.d, [&db, hote] { return db.testerConnexion(hote); },
        [v](tache::Issue<std::optional<QString>> r) {
            v.tester->setEnabled(true);
            v.spin->hide();
            // Two levels of failure: r.ok() tells whether the task itself ran, and the optional
            // inside carries the connection's error text, so an empty optional means success. A
            // task that ran and returned a text shows that text; a task that failed shows
            // r.erreur.
            const bool ok = r.ok() && !r->has_value();
            const QString texte = ok ? QStringLiteral("Connexion réussie") : (r.ok() ? **r : r.erreur);
            v.resultat->setText(
                QStringLiteral("<span style=\"font-family:'Material Icons'; font-size:16px\">%1</span> %2")
                    .arg(icones::texte(ok ? icones::coche : icones::erreurContour), texte.toHtmlEscaped()));
            apparence::proprieteStyle(v.resultat, "reussi", ok);
            // The outcome and its plain text are kept as properties because the label's own text
            // also contains the icon's markup.
            v.resultat->setProperty("succes", ok);
            v.resultat->setProperty("texte", texte);
            v.resultat->show();
        });
}

// Locks the buttons, then stores the address in a task. Success closes the dialog with 1; failure
// undoes the lock and shows the error in the label used for test results.
void enregistrerServeur(const VueConfigServeur& v, DatabaseService& db) {
    const QString hote = v.champ->text().trimmed();
    if (hote.isEmpty()) return;
    *v.enregistrement = true;
    // Called after the flag is raised, so the button goes off now and stays off if the address is
    // edited meanwhile.
    majBoutonsServeur(v);
    v.annuler->setEnabled(false);
    v.enregistrer->setText(QStringLiteral("…"));
    tache::lancer(
        v.d, [&db, hote] { db.configurerHote(hote); },
        [v](tache::Issue<std::monostate> r) {
            if (r.ok()) {
                v.d->fermer(1);
                return;
            }
            // The save itself failed: say so and let the user leave.
            *v.enregistrement = false;
            v.annuler->setEnabled(true);
            v.enregistrer->setText(QStringLiteral("Enregistrer"));
            majBoutonsServeur(v);
            v.resultat->setText(r.erreur.toHtmlEscaped());
            apparence::proprieteStyle(v.resultat, "reussi", false);
            v.resultat->show();
        });
}

}  // namespace

DialogueSuperpose* ouvrirConfigServeur(QWidget* contexte, DatabaseService& db) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 380));
    d->setObjectName(QStringLiteral("DialogConfigServeur"));
    d->definirTitre(icones::engrenage, QStringLiteral("Configuration serveur"));
    QWidget* carte = d->carte();
    auto* l = d->contenu();

    auto* bandeau = new QLabel(carte);
    bandeau->setObjectName(QStringLiteral("bandeauEtat"));
    majBandeau(bandeau, db);
    // With the banner as context the connection ends when the label is destroyed, and queued
    // delivery runs the update in the label's thread whichever thread emits the change.
    QObject::connect(
        &db, &DatabaseService::changed, bandeau, [bandeau, &db] { majBandeau(bandeau, db); }, Qt::QueuedConnection);
    l->addWidget(bandeau);

    auto* libelle = new QLabel(QStringLiteral("Adresse IP du serveur"), carte);
    apparence::texte(libelle, 13, 500);
    VueConfigServeur v;
    v.d = d;
    auto* champ = v.champ = new QLineEdit(db.hoteServeur(), carte);
    champ->setObjectName(QStringLiteral("adresse"));
    champ->setPlaceholderText(QStringLiteral("192.168.1.100"));
    // Only a hint for the on-screen keyboard: letters are still accepted, so a host name can be
    // typed.
    champ->setInputMethodHints(Qt::ImhPreferNumbers);
    champ->addAction(icones::icone(icones::serveur, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    l->addWidget(libelle);
    l->addWidget(champ);

    auto* ligneTest = new QHBoxLayout;
    auto* tester = v.tester =
        new QPushButton(icones::icone(icones::ping, RoleCouleur::contour), QStringLiteral("Tester"), carte);
    tester->setObjectName(QStringLiteral("tester"));
    tester->setProperty("variante", "contour");
    auto* spin = v.spin = new Indicateur(16, {}, carte);
    spin->hide();
    auto* resultat = v.resultat = new QLabel(carte);
    resultat->setObjectName(QStringLiteral("resultatTest"));
    resultat->setWordWrap(true);
    resultat->hide();
    ligneTest->addWidget(tester);
    ligneTest->addWidget(spin);
    ligneTest->addWidget(resultat, 1);
    l->addLayout(ligneTest);
    auto* note = new QLabel(QStringLiteral("Port 3308 utilisé automatiquement"), carte);
    note->setProperty("role", "secondaire");
    apparence::texte(note, 12);
    l->addWidget(note);

    auto* annuler = v.annuler = new QPushButton(QStringLiteral("Annuler"), carte);
    annuler->setProperty("variante", "texte");
    auto* enregistrer = v.enregistrer =
        new QPushButton(icones::icone(icones::disquette, RoleCouleur::surAccent), QStringLiteral("Enregistrer"), carte);
    enregistrer->setObjectName(QStringLiteral("enregistrer"));
    enregistrer->setProperty("variante", "rempli");
    d->ajouterAction(annuler);
    d->ajouterAction(enregistrer);

    // From here on v must be complete: each lambda below copies it when connected, and a pointer
    // set later would stay null in those copies.
    majBoutonsServeur(v);
    QObject::connect(champ, &QLineEdit::textChanged, d, [v] {
        v.resultat->hide();
        // An invalid QVariant removes the property, so the outcome of the former address is not
        // taken for that of the new one.
        v.resultat->setProperty("succes", QVariant());
        majBoutonsServeur(v);
    });
    QObject::connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });

    QObject::connect(tester, &QPushButton::clicked, d, [v, &db] { testerServeur(v, db); });
    // Return tests the address; it does not save it.
    QObject::connect(champ, &QLineEdit::returnPressed, d, [v, &db] { testerServeur(v, db); });
    QObject::connect(enregistrer, &QPushButton::clicked, d, [v, &db] { enregistrerServeur(v, db); });
    d->ouvrir();
    return d;
}

BoutonConfigServeur::BoutonConfigServeur(DatabaseService& db, QWidget* parent) : QToolButton(parent), db_(db) {
    setObjectName(QStringLiteral("BoutonConfigServeur"));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    connect(&db_, &DatabaseService::changed, this, &BoutonConfigServeur::actualiser, Qt::QueuedConnection);
    connect(this, &QToolButton::clicked, this, [this] { ouvrirConfigServeur(this, db_); });
    actualiser();
}

// The tooltip is stored text and must be set again, while the colours are read from the service at
// paint time and need only a repaint.
void BoutonConfigServeur::actualiser() {
    setToolTip(db_.estConnecte() ? QStringLiteral("Serveur connecté (%1)").arg(db_.hoteServeur())
                                 : QStringLiteral("Configurer le serveur"));
    update();
}

// Draws the whole button without calling the base class, so the tool button's usual frame and icon
// do not appear.
void BoutonConfigServeur::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool ok = db_.estConnecte();
    const QColor teinte = AppTheme::couleur(ok ? RoleCouleur::succes : RoleCouleur::avertissement);
    QColor fond = teinte;
    // The background is the state's own colour made translucent, a little stronger under the
    // mouse.
    fond.setAlphaF(underMouse() ? 0.26 : 0.16);
    const QRectF carre(2, 6, 32, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(fond);
    p.drawRoundedRect(carre, 8, 8);
    p.setFont(icones::police(20));
    p.setPen(AppTheme::couleur(ok ? RoleCouleur::accent : RoleCouleur::avertissement));
    p.drawText(carre, Qt::AlignCenter, icones::texte(icones::engrenage));
    // The dot sits on the square's top right corner. The square spans x 2 to 34 and y 6 to 38, so
    // the centre is (33, 7); with radius 4 and half the 1.5 outline it reaches x 37.75 and y 2.25,
    // inside the 40 by 40 button.
    const QPointF point(carre.right() - 1, carre.top() + 1);
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(ok ? AppTheme::couleur(RoleCouleur::vert) : kRouge);
    p.drawEllipse(point, 4, 4);
}
