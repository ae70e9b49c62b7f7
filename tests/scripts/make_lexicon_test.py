"""The rules by which scripts/make-lexicon.py turns a dictionary's readings into lemma lines."""
import importlib.util
import pathlib
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "make-lexicon.py"
spec = importlib.util.spec_from_file_location("make_lexicon", SCRIPT)
lexicon = importlib.util.module_from_spec(spec)
spec.loader.exec_module(lexicon)


class ProgramWords(unittest.TestCase):
    def test_only_lower_case_runs_of_the_programs_word_characters(self):
        cases = [("ação", True), ("porta-voz", True), ("pré_2020", True), ("über", True), ("ÿ", True),
                 ("Ação", False),   # the pass lower-cases words, so a capital never matches
                 ("niño", False),   # ñ is in Windows-1252 but no word character
                 ("œuvre", False),  # œ likewise
                 ("ŀ", False),      # not in Windows-1252 at all
                 ("d'água", False), ("dois mil", False), ("", False)]
        for word, expected in cases:
            self.assertEqual(lexicon.is_program_word(word), expected, word)


class Readings(unittest.TestCase):
    def test_apertium_analyses(self):
        cases = [("casa<n><f><pl>", ("casa", True)),
                 ("desaparecer<vblex><pp><m><pl>", ("desaparecer", True)),
                 ("tornar<vblex><ifi><p3><sg>+se<prn><enc><ref><p3><mf><sp>", ("tornar", True)),
                 ("de<pr>+o<det><def><f><sg>", (None, False)),  # a contraction has no lemma
                 ("prpers<prn><tn><p3><m><sg>", ("prpers", False)),
                 ("Lisboa<np><loc>", ("Lisboa", False))]
        for analysis, expected in cases:
            self.assertEqual(lexicon.reading(analysis), expected, analysis)

    def test_hunspell_analyses_by_inflection_only(self):
        out = ("despesas  st:despesa [CAT=nc,G=f,N=s] +N=p\n"
               "deslizamentos  st:deslizar [CAT=v,T=inf,TR=i] +CAT=nc,G=m,N=p,FSEM=mento\n"
               "geadas  st:geada [CAT=nc,G=f,N=s] +N=p\n"
               "geadas  st:gear [CAT=v,T=inf,TR=_] +G=f,N=p,T=ppa\n"
               "desfeitas  st:feito [CAT=a_nc,G=m,N=s] +PFSEM=not+\n"
               "\n")
        self.assertEqual(lexicon.parse_hunspell_analyses(out),
                         {"despesas": {("despesa", True)}, "geadas": {("geada", True), ("gear", False)}})


class ChooseLemma(unittest.TestCase):
    def test_rules(self):
        cases = [
            ("a form that is the lemma of one of its readings keeps itself",
             "começo", {("começo", True), ("começar", True)}, None),
            ("also when that reading is a function word's",
             "como", {("como", False), ("comer", True)}, None),
            ("and when the lemma is written with a capital", "porto", {("Porto", False), ("portar", True)}, None),
            ("a form with function-word readings alone keeps itself", "ao", {(None, False)}, None),
            ("a single lemma", "anunciou", {("anunciar", True)}, "anunciar"),
            ("the longest common beginning: the adjective over the verb of a participle",
             "desaparecidos", {("desaparecer", True), ("desaparecido", True)}, "desaparecido"),
            ("the longest common beginning: the noun's feminine over the masculine",
             "políticas", {("político", True), ("política", True)}, "política"),
            ("then the shorter: the noun over the verb of the same stem",
             "casas", {("casar", True), ("casa", True)}, "casa"),
            ("the shorter also when no beginning is shared", "foi", {("ser", True), ("ir", True)}, "ir"),
            ("then the alphabetical first", "tocas", {("tocar", True), ("tocai", True)}, "tocai"),
            ("a lemma the program cannot read is no choice",
             "niñas", {("niña", True), ("nina", True)}, "nina"),
            ("a function word's lemma is no choice", "nos", {("prpers", False), ("nó", True)}, "nó"),
        ]
        for name, form, readings, expected in cases:
            self.assertEqual(lexicon.choose_lemma(form, readings), expected, name)


if __name__ == "__main__":
    unittest.main()
