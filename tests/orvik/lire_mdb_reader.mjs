// Prints the password and every user table of an Access file as mdb-reader reads them.
// usage: node lire_mdb_reader.mjs <folder holding node_modules> <file> [password]
import { readFileSync } from "fs";
import { createRequire } from "module";
import { pathToFileURL } from "url";

const [, , dossier, fichier, motDePasse] = process.argv;
const require = createRequire(pathToFileURL(dossier + "/"));
const { default: MDBReader } = await import(pathToFileURL(require.resolve("mdb-reader")));
const options = motDePasse === undefined ? {} : { password: motDePasse };
let base;
try {
  base = new MDBReader(readFileSync(fichier), options);
} catch (e) {
  console.log(JSON.stringify({ erreur: String(e.message) }));
  process.exit(1);
}
const tables = {};
for (const nom of base.getTableNames()) tables[nom] = base.getTable(nom).getData();
console.log(JSON.stringify({ motDePasse: base.getPassword(), tables }));
