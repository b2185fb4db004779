/*
 * Chains the steps of printing a list: ask for preview or print, read the settings and load the
 * fonts in a task, then send the document to the printer or open the preview. Each step starts in
 * the callback of the one before, so the request and the builder are captured by value and outlive
 * imprimerListe(), which may return before they are used. The context made in the middle step is
 * what each later build receives.
 */
#include "core/widgets/impression_liste.h"

#include "core/utils/police_pdf.h"
#include "core/widgets/apercu_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/choix_impression.h"
#include "core/widgets/imprimer_direct.h"
#include "core/widgets/tache.h"

#include <QPointer>
#include <QWidget>

namespace impressionliste {

// An invalid date formats as an empty string, so a missing period leaves just the prefix and "_".
QString nomListe(const QString& prefixe, const QDate& du, const QDate& au) {
    const QString f = QStringLiteral("dd-MM-yyyy");
    return prefixe + du.toString(f) + QLatin1Char('_') + au.toString(f);
}

bool listeEnA4(const ConfigCave& config) { return config.formatFacture != QLatin1String("A5"); }

pdf::FormatPage formatListe(bool a4, pdf::Orientation orientation, double marge) {
    return a4 ? pdf::FormatPage::a4(orientation, marge) : pdf::FormatPage::a5(orientation, marge);
}

// Called inside the task and again in its callback when reading failed, so it must work from
// either place and depend on its arguments alone.
ContexteListe contexte(const ConfigCave& config, pdf::Orientation orientation, double marge) {
    ContexteListe c;
    c.config = config;
    c.a4 = listeEnA4(config);
    c.format = formatListe(c.a4, orientation, marge);
    c.regulier = loadPdfFont();
    c.gras = loadPdfFont({.bold = true});
    return c;
}

void imprimerListe(QWidget* ecran, LectureConfig lireConfig, DemandeListe demande, ConstructeurListe construire) {
    choixImpression(
        ecran, demande.nomObjet, demande.titre, demande.texte, 440,
        {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
         {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
        [ecran, lireConfig, demande, construire](const QString& choix) {
            // Copied out so that the task captures two plain values instead of the whole request.
            const pdf::Orientation o = demande.orientation;
            const double marge = demande.marge;
            tache::lancer(
                ecran, [lireConfig, o, marge] { return contexte(lireConfig ? lireConfig() : ConfigCave{}, o, marge); },
                [ecran, demande, construire, choix](tache::Issue<ContexteListe> r) {
                    // A failed read does not stop the flow: the context is rebuilt here from
                    // default settings, with the orientation and margin of the request.
                    const ContexteListe c = r.ok() ? *r : contexte(ConfigCave{}, demande.orientation, demande.marge);
                    // With a fixed name the dates are not read at all, so the request may leave
                    // them unset.
                    const QString nom =
                        demande.nomFixe.isEmpty() ? nomListe(demande.prefixe, demande.du, demande.au) : demande.nomFixe;
                    if (choix == QLatin1String("imprimer")) {
                        // Printing ends later, when the screen may already be destroyed; the
                        // guarded pointer turns null then and the message is dropped.
                        QPointer<QWidget> g(ecran);
                        // The page format passed to the builder is ignored because c already holds
                        // the same one, given as .format below.
                        imprimerDirect(
                            ecran, nom, [c, construire](const pdf::FormatPage&) { return construire(c); },
                            {.format = c.format, .impression = demande.impression},
                            [g](const ResultatImpressionDirecte& res) {
                                if (g && !res.erreur.isEmpty()) BarreMessage::erreur(g, res.erreur);
                            });
                        return;
                    }
                    OptionsApercuPdf options;
                    options.largeurMax = demande.tailleApercu.width();
                    options.hauteurMax = demande.tailleApercu.height();
                    options.retrait = demande.retraitApercu;
                    options.fermerEnCliquantDehors = false;
                    options.nomTravail = nom;
                    options.impression = demande.impression;
                    options.orientation = demande.orientationApercu;
                    if (demande.choixFormat) {
                        // This lambda may capture by reference because it is called only within
                        // this block. The builder it returns is kept in the options, so it owns
                        // copies: the settings and fonts of c with the paper replaced.
                        auto sur = [&](bool a4) -> ConstructeurPdf {
                            ContexteListe x = c;
                            x.a4 = a4;
                            x.format = formatListe(a4, demande.orientation, demande.marge);
                            return [x, construire] { return construire(x); };
                        };
                        options.variantes = {{QStringLiteral("A4"), sur(true)}, {QStringLiteral("A5"), sur(false)}};
                        // An index into the list above, so the order there matters: 0 is A4 and 1
                        // is A5.
                        options.variante = c.a4 ? 0 : 1;
                    }
                    ouvrirApercuPdf(
                        ecran, [c, construire] { return construire(c); }, nom + QStringLiteral(".pdf"),
                        demande.titreApercu, options);
                });
        });
}

}  // namespace impressionliste
