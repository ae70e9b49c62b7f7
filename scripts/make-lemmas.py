#!/usr/bin/env python3
"""Writes resources/lemmas.txt: Portuguese inflected forms and their lemmas, one
"form,lemma" per line, CR LF, UTF-8 (the program reads either encoding).

The forms are generated from word lists below with the regular rules of Portuguese
inflection (verb conjugation, noun and adjective plurals and feminines), plus the
common irregular verbs written out. Edit the lists and run the script again."""

import pathlib

AR_VERBS = """acabar aceitar acompanhar acusar adiar adotar afastar afirmar ajudar alcançar alertar alterar ameaçar
analisar anunciar apoiar apontar apostar aprovar aproveitar apresentar arrecadar assinar atacar atrasar aumentar
autorizar avaliar avançar baixar buscar cancelar captar causar celebrar chamar chegar citar cobrar colocar começar
comentar comemorar comprar comunicar concentrar condenar confirmar conquistar considerar contar contratar controlar
convocar criar cuidar culpar dançar declarar deixar denunciar depositar derrotar desabar desmentir destacar determinar
disputar divulgar doar eliminar embarcar encontrar enfrentar entrar enviar esperar estimar evitar explicar falar
fechar ficar financiar fiscalizar formar ganhar gastar governar gravar identificar iniciar indicar informar investigar
jogar julgar lançar lembrar levar liberar ligar limitar liderar lutar manifestar marcar matar mencionar mobilizar
mostrar mudar negar negociar notar observar ocupar operar organizar pagar participar passar pensar perguntar pesquisar
planejar preocupar preparar pressionar procurar proporcionar protestar provocar publicar quebrar realizar reclamar
recuperar reduzir registrar rejeitar relatar renunciar representar reservar resgatar respeitar retomar revelar roubar
salvar sancionar sinalizar solicitar sugerir superar tentar terminar tomar trabalhar tratar usar utilizar viajar
visitar votar""".split()

ER_VERBS = """aprender atender beber correr comer compreender conhecer convencer crescer defender depender descer
desenvolver entender escolher esconder estabelecer favorecer fornecer merecer morrer mover nascer obedecer oferecer
parecer pertencer prender pretender proceder promover prometer proteger receber reconhecer recorrer resolver
responder romper sofrer surpreender temer vencer vender viver""".split()

IR_VERBS = """abrir admitir agir assistir assumir atingir coincidir consistir consumir corrigir cumprir decidir
definir desistir dirigir discutir dividir emitir existir exigir fingir garantir incidir insistir invadir omitir
partir permitir persistir residir resistir resumir surgir transmitir unir""".split()

PARTICIPLES = {"abrir": "aberto"}

# Irregular verbs: lemma and forms.
IRREGULAR = {
    "ser": "sou és é somos sois são fui foste foi fomos fostes foram era eras éramos éreis eram fora foras fôramos "
           "fôreis serei serás será seremos sereis serão seria serias seríamos seríeis seriam seja sejas sejamos "
           "sejais sejam fosse fosses fôssemos fôsseis fossem for fores formos fordes forem sendo sido",
    "estar": "estou estás está estamos estais estão estive estiveste esteve estivemos estivestes estiveram estava "
             "estavas estávamos estáveis estavam estivera estiveras estivéramos estivéreis estarei estarás estará "
             "estaremos estareis estarão estaria estarias estaríamos estaríeis estariam esteja estejas estejamos "
             "estejais estejam estivesse estivesses estivéssemos estivésseis estivessem estiver estiveres "
             "estivermos estiverdes estiverem estando estado",
    "ter": "tenho tens tem temos tendes têm tive tiveste teve tivemos tivestes tiveram tinha tinhas tínhamos "
           "tínheis tinham tivera tiveras tivéramos tivéreis terei terás terá teremos tereis terão teria terias "
           "teríamos teríeis teriam tenha tenhas tenhamos tenhais tenham tivesse tivesses tivéssemos tivésseis "
           "tivessem tiver tiveres tivermos tiverdes tiverem tendo tido tida tidos tidas",
    "haver": "hei hás há havemos haveis hão houve houveram havia haviam houvera haverá haverão haveria haveriam "
             "haja hajam houvesse houvessem houver houverem havendo havido",
    "ir": "vou vais vai vamos ides vão ia ias íamos íeis iam irei irás irá iremos ireis irão iria irias iríamos "
          "iríeis iriam vá vás vades indo ido",
    "fazer": "faço fazes faz fazemos fazeis fazem fiz fizeste fez fizemos fizestes fizeram fazia fazias fazíamos "
             "fazíeis faziam fizera fizéramos farei farás fará faremos fareis farão faria farias faríamos faríeis "
             "fariam faça faças façamos façais façam fizesse fizesses fizéssemos fizésseis fizessem fizer fizeres "
             "fizermos fizerdes fizerem fazendo feito feita feitos feitas",
    "dizer": "digo dizes diz dizemos dizeis dizem disse disseste dissemos dissestes disseram dizia dizias "
             "dizíamos dizíeis diziam dissera disséramos direi dirás dirá diremos direis dirão diria dirias "
             "diríamos diríeis diriam diga digas digamos digais digam dissesse dissessem disser disserem dizendo "
             "dito dita ditos ditas",
    "poder": "posso podes pode podemos podeis podem pude pudeste pôde pudemos pudestes puderam podia podias "
             "podíamos podíeis podiam pudera poderei poderás poderá poderemos podereis poderão poderia poderias "
             "poderíamos poderíeis poderiam possa possas possamos possais possam pudesse pudesses pudéssemos "
             "pudessem puder puderes pudermos puderem podendo podido",
    "querer": "quero queres quer queremos quereis querem quis quiseste quisemos quiseram queria querias "
              "queríamos queriam quiser quiserem quisesse quisessem quererá quereria queira queiram querendo "
              "querido",
    "saber": "sei sabes sabe sabemos sabeis sabem soube soubeste soubemos souberam sabia sabias sabíamos sabiam "
             "saberá saberão saberia saiba saibas saibamos saibam soubesse soubessem souber souberem sabendo "
             "sabido",
    "ver": "vejo vês vê vemos vedes veem vi viste viu vimos vistes viram via vias víamos viam verá verão veria "
           "veja vejas vejamos vejam visse vissem vir vires virmos virem vendo visto vista vistos vistas",
    "vir": "venho vens vem vimos vindes vêm vim vieste veio viemos viestes vieram vinha vinhas vínhamos vinham "
           "virá virão viria viriam venha venhas venhamos venham viesse viessem vier vierem vindo",
    "dar": "dou dás dá damos dais dão dei deste deu demos destes deram dava davas dávamos davam dará darão daria "
           "dariam dê dês dêem desse dessem der derem dando dado dada dados dadas",
    "pôr": "ponho pões põe pomos pondes põem pus puseste pôs pusemos puseram punha punham porá porão poria "
           "poriam ponha ponham pusesse pusessem puser puserem pondo posto posta postos postas",
    "trazer": "trago trazes traz trazemos trazem trouxe trouxeram trazia traziam trará trarão traria traga "
              "tragam trouxesse trouxer trazendo trazido",
    "ler": "leio lês lê lemos leem li leu leram lia liam lerá leria leia leiam lesse lendo lido",
    "sair": "saio sais sai saímos saem saí saiu saíram saía saíam sairá sairão sairia saia saiam saísse "
            "saíssem sair saindo saído",
    "pedir": "peço pedes pede pedimos pedem pedi pediu pediram pedia pediam pedirá peça peçam pedisse pedindo "
             "pedido pedidos",
    "seguir": "sigo segues segue seguimos seguem segui seguiu seguiram seguia seguiam seguirá siga sigam "
              "seguisse seguindo seguido",
    "sentir": "sinto sentes sente sentimos sentem senti sentiu sentiram sentia sentiam sinta sintam sentindo "
              "sentido",
    "construir": "construo constróis constrói construímos constroem construí construiu construíram construía "
                 "construirá construa construam construindo construído construída construídos construídas",
    "incluir": "incluo incluis inclui incluímos incluem incluí incluiu incluíram incluía incluirá inclua "
               "incluam incluindo incluído incluída incluídos incluídas",
    "reduzir": "reduzo reduzes reduz reduzimos reduzem reduzi reduziu reduziram reduzia reduzirá reduza "
               "reduzam reduzindo reduzido reduzida reduzidos reduzidas",
}

NOUNS = """acordo advogado aeroporto agente água aluno ambiente amigo ano apoio área arma assessor assunto ataque
ato aumento autor avião bairro banco base bombeiro caminho campanha campo candidato capital carro casa caso causa
cidade cidadão cliente comissão companhia condição conflito congresso conselho conta contrato crime crise
deputado desemprego dia diretor direito dinheiro documento dólar doença economia educação eleição eleitor empresa
emprego energia escola estado estudante estudo eleitorado empresário entrevista equipe especialista evento
exército fábrica família favor ferido filho fim força fronteira fundo futebol gasto governador governo greve grupo
guerra história homem hora hospital ideia igreja imposto incêndio índice informação investimento jogador jogo
jornal jornalista juiz justiça lado lei líder lugar mãe mandato manifestação mercado mês meta ministro morador
morte motorista movimento mulher mundo município museu nação negócio notícia número obra operação opinião
organização país pai papel parlamento parte partido passageiro pessoa plano polícia policial política ponto
população porta-voz prazo prefeito prefeitura preço presidente prisão problema processo produto professor
programa projeto proposta protesto prova público quadro questão rede reforma região relatório resultado reunião
rio risco rua salário saúde secretário segurança semana senado senador serviço setor sindicato sistema situação
sociedade soldado taxa tempo terra território time trabalhador trabalho tribunal valor veículo vereador vida
vítima voto""".split()

ADJECTIVES = """alto amplo antigo baixo brasileiro claro completo concreto curto direto econômico estrangeiro
europeu falso financeiro fiscal forte grande grave humano importante internacional jurídico largo legal livre
local longo maior médio militar moderno municipal nacional necessário negativo novo oficial pequeno pleno
político popular português positivo possível primeiro principal privado próprio próximo público rápido raro
recente regional rico seguro social sozinho técnico total último único urgente velho verdadeiro""".split()

ENCODING = "utf-8"


def conjugate_ar(verb):
    s = verb[:-2]
    soft = s  # stem before e (subjunctive, preterite 1sg)
    if s.endswith("c"):
        soft = s[:-1] + "qu"
    elif s.endswith("g"):
        soft = s[:-1] + "gu"
    elif s.endswith("ç"):
        soft = s[:-1] + "c"
    forms = [s + e for e in "o as a amos ais am ou ámos astes aram ava avas ávamos áveis avam ara aras áramos "
             "áreis arei arás ará aremos areis arão aria arias aríamos aríeis ariam asse asses ássemos ásseis "
             "assem ares armos ardes arem ando ado ada ados adas aste".split()]
    forms += [soft + e for e in "ei e es emos eis em".split()]
    return forms


def conjugate_er(verb):
    s = verb[:-2]
    hard = s  # stem before o and a
    if s.endswith("c"):
        hard = s[:-1] + "ç"
    elif s.endswith("g"):
        hard = s[:-1] + "j"
    forms = [s + e for e in "es e emos eis em i este eu estes eram ia ias íamos íeis iam era eras êramos êreis "
             "erei erás erá eremos ereis erão eria erias eríamos eríeis eriam esse esses êssemos êsseis essem "
             "eres ermos erdes erem endo ido ida idos idas".split()]
    forms += [hard + e for e in "o a as amos ais am".split()]
    return forms


def conjugate_ir(verb):
    s = verb[:-2]
    hard = s[:-1] + "j" if s.endswith("g") else s
    forms = [s + e for e in "es e imos is em i iste iu istes iram ia ias íamos íeis iam ira iras íramos íreis "
             "irei irás irá iremos ireis irão iria irias iríamos iríeis iriam isse isses íssemos ísseis issem "
             "ires irmos irdes irem indo".split()]
    participle = PARTICIPLES.get(verb, s + "ido")
    forms += [participle, participle[:-1] + "a", participle + "s", participle[:-1] + "as"]
    forms += [hard + e for e in "o a as amos ais am".split()]
    return forms


def plural(word):
    if word.endswith("ão"):
        return word[:-2] + "ões"
    if word.endswith("al"):
        return word[:-2] + "ais"
    if word.endswith("el"):
        return word[:-2] + "éis"
    if word.endswith("ol"):
        return word[:-2] + "óis"
    if word.endswith("il"):
        return word[:-1] + "s"
    if word.endswith("m"):
        return word[:-1] + "ns"
    if word[-1] in "rzs":
        return word + "es"
    if word.endswith("-voz"):
        return word[:-3] + "vozes"
    return word + "s"


def noun_forms(noun):
    forms = [plural(noun)]
    # -ês and -ão in compounds are rare here; masculine nouns in -o with a common feminine
    if noun in ("advogado", "aluno", "amigo", "candidato", "deputado", "diretor", "eleitor", "empresário",
                "filho", "jogador", "juiz", "ministro", "morador", "prefeito", "professor", "secretário",
                "senador", "trabalhador", "vereador", "assessor", "autor", "governador"):
        fem = noun[:-1] + "a" if noun.endswith("o") else noun + "a"
        forms += [fem, plural(fem)]
    return forms


def adjective_forms(adj):
    if adj.endswith("o"):
        return [adj[:-1] + "a", adj + "s", adj[:-1] + "as"]
    if adj.endswith("eu"):
        return [adj[:-1] + "ia", adj + "s", adj[:-1] + "ias"]
    if adj.endswith("ês"):
        return [adj[:-2] + "esa", adj[:-2] + "eses", adj[:-2] + "esas"]
    return [plural(adj)]


def main():
    pairs = {}
    # A word that is itself a lemma here, or a noun more common than the verb form, keeps itself.
    keep = set(IRREGULAR) | set(AR_VERBS) | set(ER_VERBS) | set(IR_VERBS) | set(NOUNS) | set(ADJECTIVES)
    keep |= {"estado", "estados"}

    def add(form, lemma):
        if form != lemma and form not in pairs and form not in keep:
            pairs[form] = lemma
    for verb, forms in IRREGULAR.items():
        for f in forms.split():
            add(f, verb)
    for verbs, conjugate in ((AR_VERBS, conjugate_ar), (ER_VERBS, conjugate_er), (IR_VERBS, conjugate_ir)):
        for verb in verbs:
            for f in conjugate(verb):
                add(f, verb)
    for noun in NOUNS:
        for f in noun_forms(noun):
            add(f, noun)
    for adj in ADJECTIVES:
        for f in adjective_forms(adj):
            add(f, adj)
    out = pathlib.Path(__file__).resolve().parent.parent / "resources" / "lemmas.txt"
    text = "".join(f"{form},{lemma}\r\n" for form, lemma in sorted(pairs.items()))
    out.write_bytes(text.encode(ENCODING))
    print(f"{len(pairs)} forms written to {out}")


if __name__ == "__main__":
    main()
