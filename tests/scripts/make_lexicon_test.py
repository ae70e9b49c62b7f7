"""The rules by which scripts/make-lexicon.py turns a dictionary's readings into lemma lines."""
import importlib.util
import pathlib
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "make-lexicon.py"
spec = importlib.util.spec_from_file_location("make_lexicon", SCRIPT)
lexicon = importlib.util.module_from_spec(spec)
spec.loader.exec_module(lexicon)
NOUN, WORD, PARTICIPLE = lexicon.NOUN, lexicon.WORD, lexicon.PARTICIPLE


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
        cases = [("casa<n><f><pl>", ("casa", NOUN)),
                 ("novo<adj><f><pl>", ("novo", WORD)),
                 ("desaparecer<vblex><pp><m><pl>", ("desaparecer", PARTICIPLE)),
                 ("tornar<vblex><ifi><p3><sg>+se<prn><enc><ref><p3><mf><sp>", ("tornar", WORD)),
                 ("de<pr>+o<det><def><f><sg>", (None, None)),  # a contraction has no lemma
                 ("prpers<prn><tn><p3><m><sg>", ("prpers", None)),
                 ("Lisboa<np><loc>", ("Lisboa", None))]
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
                         {"despesas": {("despesa", NOUN)}, "geadas": {("geada", NOUN), ("gear", None)}})


class ChooseLemma(unittest.TestCase):
    def test_rules(self):
        cases = [
            ("a form that is the lemma of one of its readings keeps itself",
             "começo", {("começo", NOUN), ("começar", WORD)}, None),
            ("also when that reading is a function word's",
             "como", {("como", None), ("comer", WORD)}, None),
            ("and when the lemma is written with a capital", "porto", {("Porto", None), ("portar", WORD)}, None),
            ("a form with function-word readings alone keeps itself", "ao", {(None, None)}, None),
            ("a single lemma", "anunciou", {("anunciar", WORD)}, "anunciar"),
            ("a past participle: the verb, over the adjective that shares more of the form",
             "cancelados", {("cancelar", PARTICIPLE), ("cancelado", WORD)}, "cancelar"),
            ("a participle that is a noun too goes by the longest common beginning",
             "estados", {("estar", PARTICIPLE), ("estado", NOUN)}, "estado"),
            ("the longest common beginning: the adjective over a verb form",
             "melhores", {("melhorar", WORD), ("melhor", WORD)}, "melhor"),
            ("the longest common beginning: the feminine noun over the masculine adjective",
             "políticas", {("político", WORD), ("política", NOUN)}, "política"),
            ("then the shorter: the noun over the verb of the same stem",
             "casas", {("casar", WORD), ("casa", NOUN)}, "casa"),
            ("the shorter also when no beginning is shared", "foi", {("ser", WORD), ("ir", WORD)}, "ir"),
            ("then the alphabetical first", "tocas", {("tocar", WORD), ("tocai", WORD)}, "tocai"),
            ("a lemma the program cannot read is no choice",
             "niñas", {("niña", WORD), ("nina", WORD)}, "nina"),
            ("a function word's lemma is no choice", "nos", {("prpers", None), ("nó", NOUN)}, "nó"),
        ]
        for name, form, readings, expected in cases:
            self.assertEqual(lexicon.choose_lemma(form, readings), expected, name)


if __name__ == "__main__":
    unittest.main()
