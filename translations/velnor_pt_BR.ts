<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>RelationsPanel</name>
    <message>
        <source> Select relations and their directionality among the segment pairs that you judge appropriate (you do not need to put relations among all segment pairs) </source>
        <translation> Selecione as relações e a sua direção entre os pares de segmentos que julgar apropriados (não é preciso relacionar todos os pares) </translation>
    </message>
    <message>
        <source>Threshold</source>
        <translation>Limiar</translation>
    </message>
    <message>
        <source>Segment pairs</source>
        <translation>Pares de segmentos</translation>
    </message>
    <message>
        <source>F3 / Shift+F3: next / previous pair
F4 / Shift+F4: next / previous pair without a relation
F2: pair review window</source>
        <translation>F3 / Shift+F3: par seguinte / anterior
F4 / Shift+F4: par seguinte / anterior sem relação
F2: janela de revisão dos pares</translation>
    </message>
    <message>
        <source>QOR relation</source>
        <translation>Relação QOR</translation>
    </message>
    <message>
        <source>Ctrl+1 to Ctrl+9: choose the first to ninth type</source>
        <translation>Ctrl+1 a Ctrl+9: escolhem do primeiro ao nono tipo</translation>
    </message>
    <message>
        <source>Directionality</source>
        <translation>Direção</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nula</translation>
    </message>
    <message>
        <source>--&gt;</source>
        <translation>--&gt;</translation>
    </message>
    <message>
        <source>&lt;--</source>
        <translation>&lt;--</translation>
    </message>
    <message>
        <source>Include the relation (Ctrl+Enter)</source>
        <translation>Incluir a relação (Ctrl+Enter)</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Incluir</translation>
    </message>
    <message>
        <source>New relation</source>
        <translation>Nova relação</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Criar</translation>
    </message>
    <message>
        <source>Your name</source>
        <translation>Seu nome</translation>
    </message>
    <message>
        <source>Relations that you included (you may also edit this text box directly if you wish)</source>
        <translation>Relações que você incluiu (você também pode editar esta caixa de texto diretamente, se quiser)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salvar</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpar</translation>
    </message>
</context>
<context>
    <name>SegmentationPage</name>
    <message>
        <source>You may choose to segment the text automatically or not. If you decide to do it automatically, you may still revise/correct it in the text box for manual segmentation.</source>
        <translation>Você pode segmentar o texto automaticamente ou não. Se escolher a segmentação automática, ainda poderá revisar/corrigir o resultado na caixa de texto da segmentação manual.</translation>
    </message>
    <message>
        <source> Automatic segmentation </source>
        <translation> Segmentação automática </translation>
    </message>
    <message>
        <source>Select the file you want to segment</source>
        <translation>Selecione o arquivo a segmentar</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Segment file</source>
        <translation>Segmentar</translation>
    </message>
    <message>
        <source> Manual segmentation </source>
        <translation> Segmentação manual </translation>
    </message>
    <message>
        <source>Text you want to segment (put one sentence per line for segmenting it)</source>
        <translation>Texto a segmentar (ponha uma sentença por linha para segmentá-lo)</translation>
    </message>
    <message>
        <source>Open text</source>
        <translation>Abrir texto</translation>
    </message>
    <message>
        <source>Save segmented text</source>
        <translation>Salvar segmentação</translation>
    </message>
    <message>
        <source>Do not wrap lines</source>
        <translation>Não quebrar linhas</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpar</translation>
    </message>
</context>
<context>
    <name>StructuringPage</name>
    <message>
        <source>Open the texts (already segmented) that you want to analyze and put the relations among their segments using the box in the bottom. Do not forget to identify yourself.</source>
        <translation>Abra os textos (já segmentados) que deseja analisar e ponha as relações entre os seus segmentos usando a caixa abaixo. Não se esqueça de se identificar.</translation>
    </message>
</context>
<context>
    <name>TextPane</name>
    <message>
        <source>Text 1</source>
        <translation>Texto 1</translation>
    </message>
    <message>
        <source>Open Text 1</source>
        <translation>Abrir texto 1</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Limpar</translation>
    </message>
</context>
<context>
    <name>velnor::ProjectNavigator</name>
    <message>
        <source>Project %1 — %2</source>
        <translation>Projeto %1 — %2</translation>
    </message>
    <message>
        <source>&amp;Only pairs not finished</source>
        <translation>&amp;Somente pares não concluídos</translation>
    </message>
    <message>
        <source>Enter opens a pair · F6 the next pair not finished · F7 marks the pair finished</source>
        <translation>Enter abre um par · F6 vai ao próximo par não concluído · F7 marca o par como concluído</translation>
    </message>
    <message>
        <source>%1 of %2 pairs finished</source>
        <translation>%1 de %2 pares concluídos</translation>
    </message>
</context>
<context>
    <name>velnor::ProjectPairsModel</name>
    <message>
        <source>Cluster</source>
        <translation>Coleção</translation>
    </message>
    <message>
        <source>Document pair</source>
        <translation>Par de documentos</translation>
    </message>
    <message>
        <source>Relations</source>
        <translation>Relações</translation>
    </message>
    <message>
        <source>Annotated</source>
        <translation>Anotados</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Concluído</translation>
    </message>
</context>
<context>
    <name>velnor::QtPlatform</name>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>the program does not exist</source>
        <translation>o programa não existe</translation>
    </message>
    <message>
        <source>the program is not an executable file</source>
        <translation>o programa não é um arquivo executável</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Interrompendo...</translation>
    </message>
</context>
<context>
    <name>velnor::RelationsEditor</name>
    <message>
        <source>Opening %1...</source>
        <translation>Abrindo %1...</translation>
    </message>
</context>
<context>
    <name>velnor::ReviewState</name>
    <message>
        <source>The record cannot be taken: the character &quot;%1&quot; cannot be written in the Windows-1252 code page of the relations text</source>
        <translation>Não é possível pegar o registro: o caractere &quot;%1&quot; não pode ser escrito na página de código Windows-1252 do texto das relações</translation>
    </message>
</context>
<context>
    <name>velnor::TextBoxFile</name>
    <message>
        <source>%1 starts as UTF-8 but holds bytes that are not UTF-8, from line %2 on. They are shown as �, and saving writes that character in their place.</source>
        <translation>%1 começa como UTF-8, mas contém bytes que não são UTF-8 a partir da linha %2. Eles aparecem como �, e ao salvar esse caractere é gravado no lugar deles.</translation>
    </message>
    <message>
        <source>Reading %1...</source>
        <translation>Lendo %1...</translation>
    </message>
    <message>
        <source>Cannot open file %1</source>
        <translation>Não é possível abrir o arquivo %1</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Abrindo %1...</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>Salvando %1...</translation>
    </message>
    <message>
        <source>Nothing was saved: the character &quot;%1&quot; (U+%2) on line %3 cannot be written in the Windows-1252 code page of this file. Replace it and save again</source>
        <translation>Nada foi salvo: o caractere &quot;%1&quot; (U+%2) da linha %3 não pode ser escrito na página de código Windows-1252 deste arquivo. Substitua-o e salve de novo</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Não é possível criar o arquivo %1</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Erro ao gravar o arquivo</translation>
    </message>
</context>
<context>
    <name>velnor::TextPane</name>
    <message>
        <source>Text 1</source>
        <translation>Texto 1</translation>
    </message>
    <message>
        <source>Open Text 1</source>
        <translation>Abrir texto 1</translation>
    </message>
    <message>
        <source>Text 2</source>
        <translation>Texto 2</translation>
    </message>
    <message>
        <source>Open Text 2</source>
        <translation>Abrir texto 2</translation>
    </message>
    <message>
        <source> [... %1 more bytes not shown]</source>
        <translation> [... mais %1 bytes não mostrados]</translation>
    </message>
</context>
<context>
    <name>velnor::core</name>
    <message>
        <source>File not found</source>
        <translation>Arquivo não encontrado</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Nome de arquivo inválido</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Arquivos abertos demais</translation>
    </message>
    <message>
        <source>File access denied</source>
        <translation>Acesso ao arquivo negado</translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Disco cheio</translation>
    </message>
    <message>
        <source>I/O error %1</source>
        <translation>Erro de E/S %1</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Não é um arquivo comum</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Memória insuficiente</translation>
    </message>
    <message>
        <source>Floating point overflow</source>
        <translation>Estouro de ponto flutuante</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>&apos;%1&apos; não é um valor de ponto flutuante válido</translation>
    </message>
    <message>
        <source>Segment pairs (%1 out of %2)</source>
        <translation>Pares de segmentos (%1 de %2)</translation>
    </message>
    <message>
        <source>%1 is no project: it has no %2 (see velnor-corpus init)</source>
        <translation>%1 não é um projeto: não tem %2 (veja velnor-corpus init)</translation>
    </message>
    <message>
        <source>%1 holds no cluster: put the texts of each cluster in a folder of its own inside it</source>
        <translation>%1 não contém nenhuma coleção: ponha os textos de cada coleção numa pasta própria dentro dela</translation>
    </message>
    <message>
        <source>cluster %1 holds one text only (%2): a cluster needs two texts or more</source>
        <translation>a coleção %1 contém um só texto (%2): uma coleção precisa de dois textos ou mais</translation>
    </message>
    <message>
        <source>%1: not a folder</source>
        <translation>%1: não é uma pasta</translation>
    </message>
    <message>
        <source>%1: a file name that is not UTF-8</source>
        <translation>%1: um nome de arquivo que não é UTF-8</translation>
    </message>
    <message>
        <source>%1: a folder name that is not UTF-8</source>
        <translation>%1: um nome de pasta que não é UTF-8</translation>
    </message>
</context>
</TS>
