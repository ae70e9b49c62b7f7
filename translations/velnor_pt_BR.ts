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
        <source>QOR relation</source>
        <translation>Relação QOR</translation>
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
    <message>
        <source>Alt+Right: --&gt;   Alt+Left: &lt;--   Alt+Down: None
Ctrl+D: None, --&gt;, &lt;--</source>
        <translation>Alt+Direita: --&gt;   Alt+Esquerda: &lt;--   Alt+Baixo: Nula
Ctrl+D: Nula, --&gt;, &lt;--</translation>
    </message>
    <message>
        <source>F3 / Shift+F3: next / previous pair
F4 / Shift+F4: next / previous pair without a relation
F8: the next pair without a relation, round the whole list
Ctrl+L: to this field from anywhere
F2: pair review window</source>
        <translation>F3 / Shift+F3: par seguinte / anterior
F4 / Shift+F4: par seguinte / anterior sem relação
F8: o próximo par sem relação, dando a volta à lista inteira
Ctrl+L: para este campo, de qualquer lugar
F2: janela de revisão dos pares</translation>
    </message>
    <message>
        <source>Ctrl+1 to Ctrl+9: choose the first to ninth type
Ctrl+T: any type by a few of its letters</source>
        <translation>Ctrl+1 a Ctrl+9: escolhem do primeiro ao nono tipo
Ctrl+T: qualquer tipo por algumas de suas letras</translation>
    </message>
</context>
<context>
    <name>SegmentationPage</name>
    <message>
        <source>You may choose to segment the text automatically or not. If you decide to do it automatically, you may still revise/correct it in the text box for manual segmentation.</source>
        <translation>Você pode segmentar o texto automaticamente ou não. Se escolher a automática, ainda poderá revisar/corrigir o resultado na caixa de texto da segmentação manual.</translation>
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
    <name>velnor::CandidatesModel</name>
    <message>
        <source> [... %1 more characters]</source>
        <translation> [... mais %1 caracteres]</translation>
    </message>
    <message>
        <source>differ</source>
        <translation>divergem</translation>
    </message>
    <message>
        <source>%1 of %2 + %3 content words shared: %4</source>
        <translation>%1 de %2 + %3 palavras de conteúdo em comum: %4</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nenhuma</translation>
    </message>
    <message>
        <source>Pair</source>
        <translation>Par</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Pontuação</translation>
    </message>
    <message>
        <source>Text 1</source>
        <translation>Texto 1</translation>
    </message>
    <message>
        <source>Text 2</source>
        <translation>Texto 2</translation>
    </message>
    <message>
        <source>Shared words</source>
        <translation>Palavras em comum</translation>
    </message>
    <message>
        <source>Relations</source>
        <translation>Relações</translation>
    </message>
    <message>
        <source>Judges</source>
        <translation>Anotadores</translation>
    </message>
    <message>
        <source>The learned model&apos;s probability of some relation: %1</source>
        <translation>A probabilidade de alguma relação segundo o modelo aprendido: %1</translation>
    </message>
    <message>
        <source>Likelihood</source>
        <translation>Probabilidade</translation>
    </message>
</context>
<context>
    <name>velnor::CurationQueueModel</name>
    <message>
        <source>types differ</source>
        <translation>tipos divergem</translation>
    </message>
    <message>
        <source>direction differs</source>
        <translation>direção diverge</translation>
    </message>
    <message>
        <source>one judge</source>
        <translation>um anotador</translation>
    </message>
    <message>
        <source>agree</source>
        <translation>concordam</translation>
    </message>
    <message>
        <source>judge %1</source>
        <translation>anotador %1</translation>
    </message>
    <message>
        <source>no relation</source>
        <translation>sem relação</translation>
    </message>
    <message>
        <source>own</source>
        <translation>própria</translation>
    </message>
    <message>
        <source>Cluster</source>
        <translation>Coleção</translation>
    </message>
    <message>
        <source>Document pair</source>
        <translation>Par de documentos</translation>
    </message>
    <message>
        <source>Segments</source>
        <translation>Segmentos</translation>
    </message>
    <message>
        <source>Judges</source>
        <translation>Anotadores</translation>
    </message>
    <message>
        <source>Decision</source>
        <translation>Decisão</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Nota</translation>
    </message>
    <message>
        <source>agreed</source>
        <translation>acordada</translation>
    </message>
    <message>
        <source>A remap moved this unit onto a changed sentence: look at it</source>
        <translation>Um remapeamento moveu esta unidade para uma frase alterada: confira-a</translation>
    </message>
</context>
<context>
    <name>velnor::CuratorWindow</name>
    <message>
        <source>Curation of %1 — %2</source>
        <translation>Curadoria de %1 — %2</translation>
    </message>
    <message>
        <source>&amp;Only units not decided</source>
        <translation>&amp;Somente unidades não decididas</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Tecla</translation>
    </message>
    <message>
        <source>Judge</source>
        <translation>Anotador</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>Registros</translation>
    </message>
    <message>
        <source>&amp;Record</source>
        <translation>&amp;Registrar</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Acrescentar</translation>
    </message>
    <message>
        <source>&amp;No relation</source>
        <translation>Sem re&amp;lação</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>&amp;Tipo:</translation>
    </message>
    <message>
        <source>Why, for whoever reads the corpus later (optional)</source>
        <translation>Por quê, para quem ler o corpus depois (opcional)</translation>
    </message>
    <message>
        <source>Curated:</source>
        <translation>Curadoria:</translation>
    </message>
    <message>
        <source>No judge of this project recorded a relation yet: there is nothing to decide.</source>
        <translation>Nenhum anotador deste projeto registrou uma relação ainda: não há nada a decidir.</translation>
    </message>
    <message>
        <source>%1: %2 %3 - %4 %5 · %6</source>
        <translation>%1: %2 %3 - %4 %5 · %6</translation>
    </message>
    <message>
        <source>(said nothing: not finished)</source>
        <translation>(não disse nada: não concluiu)</translation>
    </message>
    <message>
        <source>no relation</source>
        <translation>sem relação</translation>
    </message>
    <message>
        <source>not decided yet</source>
        <translation>ainda não decidida</translation>
    </message>
    <message>
        <source>%1 of %2 units decided · disagreements left: %3</source>
        <translation>%1 de %2 unidades decididas · divergências restantes: %3</translation>
    </message>
    <message>
        <source>Take the agreed units...</source>
        <translation>Aceitar as unidades acordadas...</translation>
    </message>
    <message>
        <source>Takes the judges&apos; records on every unit they agree on that is not decided yet (Ctrl+Shift+A)</source>
        <translation>Aceita os registros dos anotadores em cada unidade em que concordam e que ainda não foi decidida (Ctrl+Shift+A)</translation>
    </message>
    <message>
        <source>Ctrl+1..9 takes a judge&apos;s records · Ctrl+0 no relation · Ctrl+Enter records the type chosen, Ctrl+Shift+Enter adds it · Ctrl+D direction · F3 / Shift+F3 next / previous unit · F6 next unit not decided · Ctrl+Shift+A takes the agreed units</source>
        <translation>Ctrl+1..9 aceita os registros de um anotador · Ctrl+0 sem relação · Ctrl+Enter registra o tipo escolhido, Ctrl+Shift+Enter o acrescenta · Ctrl+D direção · F3 / Shift+F3 unidade seguinte / anterior · F6 próxima unidade não decidida · Ctrl+Shift+A aceita as unidades acordadas</translation>
    </message>
    <message>
        <source>Every unit the judges agree on is decided already.</source>
        <translation>Todas as unidades em que os anotadores concordam já estão decididas.</translation>
    </message>
    <message>
        <source>Take the judges&apos; records on the %1 agreed units not decided yet?</source>
        <translation>Aceitar os registros dos anotadores nas %1 unidades acordadas ainda não decididas?</translation>
    </message>
    <message>
        <source>Not&amp;e:</source>
        <translation>N&amp;ota:</translation>
    </message>
    <message>
        <source>%1 note(s) typed on units not decided yet would be lost: a note is kept with a decision. Close the curator&apos;s queue anyway?</source>
        <translation>%1 nota(s) digitada(s) em unidades ainda não decididas se perderia(m): uma nota é guardada com uma decisão. Fechar a fila do curador assim mesmo?</translation>
    </message>
    <message>
        <source>%1 holds lines of no relation record, not counted: %2</source>
        <translation>%1 tem linhas que não formam registro de relação, não contadas: %2</translation>
    </message>
</context>
<context>
    <name>velnor::MainWindow</name>
    <message>
        <source>Text Segmentation</source>
        <translation>Segmentação do texto</translation>
    </message>
    <message>
        <source>QOR Structuring</source>
        <translation>Estruturação QOR</translation>
    </message>
    <message>
        <source>The file %1 holds more than %2 lines. Only the first %2 were loaded; everything from line %3 on was left out.</source>
        <translation>O arquivo %1 tem mais de %2 linhas. Só as primeiras %2 foram carregadas; tudo a partir da linha %3 ficou de fora.</translation>
    </message>
    <message>
        <source>Changes to %1 were not saved when Velnor stopped.

File: %2
Kept at: %3

</source>
        <translation>Alterações em %1 não foram salvas quando o Velnor parou.

Arquivo: %2
Guardadas em: %3

</translation>
    </message>
    <message>
        <source>the relations text</source>
        <translation>o texto das relações</translation>
    </message>
    <message>
        <source>the text in the segmentation box</source>
        <translation>o texto da caixa de segmentação</translation>
    </message>
    <message>
        <source>(a new text, not saved to any file)</source>
        <translation>(um texto novo, não salvo em nenhum arquivo)</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurar</translation>
    </message>
    <message>
        <source>Keep for later</source>
        <translation>Guardar para depois</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Descartar</translation>
    </message>
    <message>
        <source>The box already holds restored changes. Save them, then start Velnor again to restore these.</source>
        <translation>A caixa já contém alterações restauradas. Salve-as e abra o Velnor de novo para restaurar estas.</translation>
    </message>
    <message>
        <source>Restore them now, keep them for later, or discard them?</source>
        <translation>Restaurá-las agora, guardá-las para depois ou descartá-las?</translation>
    </message>
    <message>
        <source>The file was changed after these changes were kept (by another window, or renumbered by a remap of its project): restored, they would replace what it holds now with the text as it stood then.

</source>
        <translation>O arquivo foi mudado depois que estas mudanças foram guardadas (por outra janela, ou renumerado por um remap do seu projeto): restauradas, elas substituiriam o que ele tem agora pelo texto como estava então.

</translation>
    </message>
</context>
<context>
    <name>velnor::PairReviewWindow</name>
    <message>
        <source>Pair review</source>
        <translation>Revisão de pares</translation>
    </message>
    <message>
        <source>Candidates</source>
        <translation>Candidatos</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todos</translation>
    </message>
    <message>
        <source>Not yet annotated</source>
        <translation>Ainda não anotados</translation>
    </message>
    <message>
        <source>Annotated</source>
        <translation>Anotados</translation>
    </message>
    <message>
        <source>Judges disagree</source>
        <translation>Anotadores divergem</translation>
    </message>
    <message>
        <source>&amp;Show:</source>
        <translation>&amp;Mostrar:</translation>
    </message>
    <message>
        <source>Compare with judges...</source>
        <translation>Comparar com anotadores...</translation>
    </message>
    <message>
        <source>Load another judge&apos;s relations file to compare with the relations text</source>
        <translation>Carregar o arquivo de relações de outro anotador para comparar com o texto das relações</translation>
    </message>
    <message>
        <source>Relations text</source>
        <translation>Texto das relações</translation>
    </message>
    <message>
        <source>Delete records</source>
        <translation>Apagar registros</translation>
    </message>
    <message>
        <source>Similarity map</source>
        <translation>Mapa de similaridade</translation>
    </message>
    <message>
        <source>Save picture...</source>
        <translation>Salvar imagem...</translation>
    </message>
    <message>
        <source>Agreement with other judges</source>
        <translation>Concordância com outros anotadores</translation>
    </message>
    <message>
        <source>Take record</source>
        <translation>Trazer registro</translation>
    </message>
    <message>
        <source>Add the chosen judge&apos;s records on the chosen pair to the relations text</source>
        <translation>Acrescentar ao texto das relações os registros do anotador escolhido sobre o par escolhido</translation>
    </message>
    <message>
        <source>Clear judges</source>
        <translation>Limpar anotadores</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>De:</translation>
    </message>
    <message>
        <source>%1 of %2 annotated</source>
        <translation>%1 de %2 anotados</translation>
    </message>
    <message>
        <source>The picture could not be saved to %1:
%2</source>
        <translation>Não foi possível salvar a imagem em %1:
%2</translation>
    </message>
    <message>
        <source>; judges disagree on 1 pair that is no candidate</source>
        <translation>; os anotadores divergem em 1 par que não é candidato</translation>
    </message>
    <message>
        <source>; judges disagree on %1 pairs that are no candidates</source>
        <translation>; os anotadores divergem em %1 pares que não são candidatos</translation>
    </message>
</context>
<context>
    <name>velnor::ProjectController</name>
    <message>
        <source>Open project</source>
        <translation>Abrir projeto</translation>
    </message>
    <message>
        <source>Your name as a judge of this project (letters, digits, - _ .):</source>
        <translation>Seu nome como anotador deste projeto (letras, dígitos, - _ .):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot name a judge&apos;s files: use letters, digits, &quot;-&quot;, &quot;_&quot; and &quot;.&quot;</source>
        <translation>&quot;%1&quot; não pode dar nome aos arquivos de um anotador: use letras, dígitos, &quot;-&quot;, &quot;_&quot; e &quot;.&quot;</translation>
    </message>
    <message>
        <source>Curate project</source>
        <translation>Curadoria do projeto</translation>
    </message>
    <message>
        <source>Your name as the curator of this project, which no judge of it has (letters, digits, - _ .):</source>
        <translation>Seu nome como curador deste projeto, que nenhum anotador dele tenha (letras, dígitos, - _ .):</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot name the curator: use letters, digits, &quot;-&quot;, &quot;_&quot; and &quot;.&quot;</source>
        <translation>&quot;%1&quot; não pode ser o nome do curador: use letras, dígitos, &quot;-&quot;, &quot;_&quot; e &quot;.&quot;</translation>
    </message>
    <message>
        <source>Reading the project&apos;s texts and relations...</source>
        <translation>Lendo os textos e as relações do projeto...</translation>
    </message>
    <message>
        <source>%1/%2 was segmented again after the project was written: its relations may name other sentences now. Run velnor-corpus remap on the project before annotating it.</source>
        <translation>%1/%2 foi segmentado de novo depois que o projeto foi escrito: suas relações podem agora apontar para outras frases. Rode velnor-corpus remap no projeto antes de anotá-lo.</translation>
    </message>
    <message>
        <source>Open the project %1 again?</source>
        <translation>Abrir de novo o projeto %1?</translation>
    </message>
    <message>
        <source>The project is being changed by %1; open the pair again once that is done.</source>
        <translation>O projeto está sendo alterado por %1; abra o par de novo quando isso terminar.</translation>
    </message>
    <message>
        <source>another program</source>
        <translation>outro programa</translation>
    </message>
    <message>
        <source>The project no longer has a cluster %1.</source>
        <translation>O projeto não tem mais um grupo %1.</translation>
    </message>
    <message>
        <source>The project no longer has a document %1/%2.</source>
        <translation>O projeto não tem mais um documento %1/%2.</translation>
    </message>
    <message>
        <source>The relations of judge %1 number another segmentation of %2/%3 than the project&apos;s (%4 says so): they would name other sentences. Run velnor-corpus remap on the project before annotating it.</source>
        <translation>As relações do anotador %1 numeram outra segmentação de %2/%3 que não a do projeto (%4 diz isso): elas apontariam para outras frases. Rode velnor-corpus remap no projeto antes de anotá-lo.</translation>
    </message>
    <message>
        <source>The project is being changed by %1: the relations wait in the box and in the recovery file, and are saved once that is done.</source>
        <translation>O projeto está sendo alterado por %1: as relações esperam na caixa e no arquivo de recuperação, e são salvas quando isso terminar.</translation>
    </message>
    <message>
        <source>the relations of judge %1 number another segmentation of %2/%3 than the project&apos;s now; open the pair again after velnor-corpus remap.</source>
        <translation>as relações do anotador %1 agora numeram outra segmentação de %2/%3 que não a do projeto; abra o par de novo depois de velnor-corpus remap.</translation>
    </message>
    <message>
        <source>the relations were moved to another segmentation of %1/%2 while the pair was open, and the project no longer keeps the one they number here, so they cannot be moved with them; open the pair again.</source>
        <translation>as relações foram movidas para outra segmentação de %1/%2 enquanto o par estava aberto, e o projeto não guarda mais a que elas numeram aqui, então não podem ser movidas junto; abra o par de novo.</translation>
    </message>
    <message>
        <source>The project was remapped while this pair was open: its relations now number the new segmentation of its texts, which were opened again, and the relations added here since the last save were moved with them.</source>
        <translation>O projeto foi remapeado enquanto este par estava aberto: suas relações agora numeram a nova segmentação dos textos, que foram abertos de novo, e as relações incluídas aqui desde o último salvamento foram movidas junto.</translation>
    </message>
    <message>
        <source>Records added here that sit on sentences that were split, merged, changed or removed: %1; look at them.</source>
        <translation>Registros incluídos aqui que estão em frases que foram divididas, unidas, alteradas ou removidas: %1; confira-os.</translation>
    </message>
    <message>
        <source>Open the project %1 again, at the pair %2: %3 - %4?</source>
        <translation>Abrir de novo o projeto %1, no par %2: %3 - %4?</translation>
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
    <message>
        <source>%1 pairs, %2 judges</source>
        <translation>%1 pares, %2 anotadores</translation>
    </message>
    <message>
        <source>%1 of %2 assigned pairs finished, %3 of %4 in all</source>
        <translation>%1 de %2 pares atribuídos concluídos, %3 de %4 no total</translation>
    </message>
    <message>
        <source>Show pairs &amp;not assigned to me</source>
        <translation>Mostrar pares &amp;não atribuídos a mim</translation>
    </message>
    <message>
        <source>&amp;Team</source>
        <translation>&amp;Equipe</translation>
    </message>
    <message>
        <source>Every judge&apos;s finished pairs, and who is assigned to each</source>
        <translation>Os pares concluídos de cada anotador, e a quem cada par foi atribuído</translation>
    </message>
    <message>
        <source>The project is being changed by %1: the pair&apos;s finished mark stays as it was. Try again once that is done.</source>
        <translation>O projeto está sendo alterado por %1: a marca de concluído do par fica como estava. Tente de novo quando isso terminar.</translation>
    </message>
    <message>
        <source>another program</source>
        <translation>outro programa</translation>
    </message>
    <message>
        <source>Project %1 — the team</source>
        <translation>Projeto %1 — a equipe</translation>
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
    <message>
        <source>Records a remap moved onto a changed sentence, to look at: %1</source>
        <translation>Registros que um remapeamento moveu para uma frase alterada, a conferir: %1</translation>
    </message>
    <message>
        <source>Likely relations</source>
        <translation>Relações prováveis</translation>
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
    <message>
        <source>Go on anyway and let the unsaved relations go?</source>
        <translation>Continuar mesmo assim e abrir mão das relações não salvas?</translation>
    </message>
    <message>
        <source>The relations could not be saved to %1: %2. They stay in the box and in the recovery file, and saving is tried again.</source>
        <translation>Não foi possível salvar as relações em %1: %2. Elas ficam na caixa e no arquivo de recuperação, e o salvamento será tentado de novo.</translation>
    </message>
    <message>
        <source>%1 was changed by another window or program since it was read here, so the relations were not saved over it. They stay in the box and in the recovery file; open the pair again to see the file as it is now.</source>
        <translation>%1 foi alterado por outra janela ou programa depois de lido aqui, e as relações não foram salvas por cima dele. Elas ficam na caixa e no arquivo de recuperação; abra o par de novo para ver o arquivo como está agora.</translation>
    </message>
    <message>
        <source>The relations were not saved to %1: %2 They stay in the box and in the recovery file, and saving is tried again.</source>
        <translation>As relações não foram salvas em %1: %2 Elas ficam na caixa e no arquivo de recuperação, e o salvamento é tentado de novo.</translation>
    </message>
</context>
<context>
    <name>velnor::RelationsModel</name>
    <message>
        <source>not a relation record</source>
        <translation>não é um registro de relação</translation>
    </message>
    <message>
        <source>duplicate of line %1</source>
        <translation>repete a linha %1</translation>
    </message>
    <message>
        <source>Source</source>
        <translation>Origem</translation>
    </message>
    <message>
        <source>Source segment</source>
        <translation>Segmento de origem</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>Target segment</source>
        <translation>Segmento de destino</translation>
    </message>
    <message>
        <source>Direction</source>
        <translation>Direção</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Judge</source>
        <translation>Anotador</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Linha</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Observação</translation>
    </message>
</context>
<context>
    <name>velnor::RelationsPanel</name>
    <message>
        <source>One line is not a relation record:</source>
        <translation>Uma linha não é um registro de relação:</translation>
    </message>
    <message>
        <source>%1 lines are not relation records:</source>
        <translation>%1 linhas não são registros de relação:</translation>
    </message>
    <message>
        <source>
line %1: %2</source>
        <translation>
linha %1: %2</translation>
    </message>
    <message>
        <source>Save anyway?</source>
        <translation>Salvar mesmo assim?</translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Atenção</translation>
    </message>
    <message>
        <source>It looks that you changed your QOR analysis and did not save it. Do you want to save the changes?</source>
        <translation>Parece que você alterou sua análise QOR e não a salvou. Deseja salvar as alterações?</translation>
    </message>
    <message>
        <source>Ctrl+1 to Ctrl+9: choose the nine types you used most in this project
Ctrl+T: any type by a few of its letters</source>
        <translation>Ctrl+1 a Ctrl+9: escolhem os nove tipos que você mais usou neste projeto
Ctrl+T: qualquer tipo por algumas de suas letras</translation>
    </message>
</context>
<context>
    <name>velnor::ReviewState</name>
    <message>
        <source>The record cannot be taken: the character &quot;%1&quot; cannot be written in the Windows-1252 code page of the relations text</source>
        <translation>Não é possível pegar o registro: o caractere &quot;%1&quot; não pode ser escrito na página de código Windows-1252 do texto das relações</translation>
    </message>
    <message>
        <source>Load a second judge&apos;s file to measure their agreement.</source>
        <translation>Carregue o arquivo de um segundo anotador para medir a concordância entre eles.</translation>
    </message>
    <message>
        <source>The relations text is a curator&apos;s (records of several judges or of a judge loaded here, or a curated file), so it is left out: the figures are those of the judges&apos; files.</source>
        <translation>O texto das relações é de um curador (registros de vários anotadores ou de um anotador carregado aqui, ou um arquivo de curadoria), por isso fica de fora: os números são os dos arquivos dos anotadores.</translation>
    </message>
</context>
<context>
    <name>velnor::SegmentationPage</name>
    <message>
        <source>%1 exists and may hold corrections made by hand. Replace it?</source>
        <translation>%1 já existe e pode conter correções feitas à mão. Substituí-lo?</translation>
    </message>
    <message>
        <source>Segmenting %1...</source>
        <translation>Segmentando %1...</translation>
    </message>
    <message>
        <source>The segmenter %1 could not be started: %2</source>
        <translation>Não foi possível iniciar o segmentador %1: %2</translation>
    </message>
    <message>
        <source>The segmenter %1 stopped abnormally</source>
        <translation>O segmentador %1 parou de forma anormal</translation>
    </message>
    <message>
        <source>The segmenter %1 failed with exit status %2</source>
        <translation>O segmentador %1 falhou com o código de saída %2</translation>
    </message>
    <message>
        <source>Done!</source>
        <translation>Pronto!</translation>
    </message>
    <message>
        <source>
The segmented text is in %1: %2 %3.</source>
        <translation>
O texto segmentado está em %1: %2 %3.</translation>
    </message>
    <message>
        <source>sentence</source>
        <translation>frase</translation>
    </message>
    <message>
        <source>sentences</source>
        <translation>frases</translation>
    </message>
    <message>
        <source>The segmenter reported:
</source>
        <translation>O segmentador informou:
</translation>
    </message>
    <message>
        <source>File: </source>
        <translation>Arquivo: </translation>
    </message>
    <message>
        <source>Attention</source>
        <translation>Atenção</translation>
    </message>
    <message>
        <source>The text in the segmentation box has changes that were not saved. Do you want to save them?</source>
        <translation>O texto da caixa de segmentação tem alterações que não foram salvas. Deseja salvá-las?</translation>
    </message>
    <message>
        <source>Wrap lines</source>
        <translation>Quebrar linhas</translation>
    </message>
    <message>
        <source>Do not wrap lines</source>
        <translation>Não quebrar linhas</translation>
    </message>
</context>
<context>
    <name>velnor::SimilarityMap</name>
    <message>
        <source>Text 1 down, text 2 across. Click a dot to choose its pair.</source>
        <translation>Texto 1 na vertical, texto 2 na horizontal. Clique num ponto para escolher o par.</translation>
    </message>
    <message>
        <source>Text 1 down (%1 segments), text 2 across (%2)</source>
        <translation>Texto 1 na vertical (%1 segmentos), texto 2 na horizontal (%2)</translation>
    </message>
    <message>
        <source>candidate score 0 to 1</source>
        <translation>pontuação do candidato de 0 a 1</translation>
    </message>
    <message>
        <source>(no text)</source>
        <translation>(nenhum texto)</translation>
    </message>
    <message>
        <source>Text 1: %1 (%2 segments), down</source>
        <translation>Texto 1: %1 (%2 segmentos), na vertical</translation>
    </message>
    <message>
        <source>Text 2: %1 (%2 segments), across</source>
        <translation>Texto 2: %1 (%2 segmentos), na horizontal</translation>
    </message>
    <message>
        <source>text 2 →</source>
        <translation>texto 2 →</translation>
    </message>
    <message>
        <source>text 1 →</source>
        <translation>texto 1 →</translation>
    </message>
</context>
<context>
    <name>velnor::StructuringPage</name>
    <message>
        <source>No relation was included: the character &quot;%1&quot; in the %2 cannot be written in the Windows-1252 code page of the relations file</source>
        <translation>Nenhuma relação foi incluída: o caractere &quot;%1&quot; no %2 não pode ser escrito na página de código Windows-1252 do arquivo de relações</translation>
    </message>
    <message>
        <source>a line break</source>
        <translation>uma quebra de linha</translation>
    </message>
    <message>
        <source>the character %1</source>
        <translation>o caractere %1</translation>
    </message>
    <message>
        <source>No relation was included: the %1 holds %2, which would break the record</source>
        <translation>Nenhuma relação foi incluída: o %1 contém %2, que quebraria o registro</translation>
    </message>
    <message>
        <source>Segment %1 does not exist in text %2 (%3 %4).</source>
        <translation>O segmento %1 não existe no texto %2 (%3 %4).</translation>
    </message>
    <message>
        <source>segment</source>
        <translation>segmento</translation>
    </message>
    <message>
        <source>segments</source>
        <translation>segmentos</translation>
    </message>
    <message>
        <source>Pair review...</source>
        <translation>Revisão de pares...</translation>
    </message>
    <message>
        <source>Open project...</source>
        <translation>Abrir projeto...</translation>
    </message>
    <message>
        <source>Finding the candidate pairs...</source>
        <translation>Procurando os pares candidatos...</translation>
    </message>
    <message>
        <source>the segment pair</source>
        <translation>o par de segmentos</translation>
    </message>
    <message>
        <source>the relation type</source>
        <translation>o tipo de relação</translation>
    </message>
    <message>
        <source>the direction</source>
        <translation>a direção</translation>
    </message>
    <message>
        <source>your name</source>
        <translation>seu nome</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 e %2</translation>
    </message>
    <message>
        <source>Error: some information is missing!
Fill in %1.</source>
        <translation>Erro: falta alguma informação!
Preencha %1.</translation>
    </message>
    <message>
        <source>name of text 1</source>
        <translation>nome do texto 1</translation>
    </message>
    <message>
        <source>name of text 2</source>
        <translation>nome do texto 2</translation>
    </message>
    <message>
        <source>segment pair</source>
        <translation>par de segmentos</translation>
    </message>
    <message>
        <source>relation type</source>
        <translation>tipo de relação</translation>
    </message>
    <message>
        <source>judge&apos;s name</source>
        <translation>nome do anotador</translation>
    </message>
    <message>
        <source>The relation type &quot;%1&quot; is not in the list.
Add it to the list and include the relation?</source>
        <translation>O tipo de relação &quot;%1&quot; não está na lista.
Acrescentá-lo à lista e incluir a relação?</translation>
    </message>
    <message>
        <source>No relation was included: line %1 of the relations text holds the same record already.</source>
        <translation>Nenhuma relação foi incluída: a linha %1 do texto das relações já tem o mesmo registro.</translation>
    </message>
    <message>
        <source>Recorded: %1 %2 %3</source>
        <translation>Registrado: %1 %2 %3</translation>
    </message>
    <message>
        <source>Curate project...</source>
        <translation>Curadoria do projeto...</translation>
    </message>
    <message>
        <source>Suggested: no relation %1%</source>
        <translation>Sugestão: nenhuma relação %1%</translation>
    </message>
    <message>
        <source>The learned model finds no relation the most likely here (probability %1).</source>
        <translation>Para o modelo aprendido, o mais provável aqui é nenhuma relação (probabilidade %1).</translation>
    </message>
    <message>
        <source>Suggested: %1%2 %3%</source>
        <translation>Sugestão: %1%2 %3%</translation>
    </message>
    <message>
        <source>The learned model suggests %1%2 here (probability %3). Ctrl+G puts it in the type and direction fields.</source>
        <translation>O modelo aprendido sugere %1%2 aqui (probabilidade %3). Ctrl+G a põe nos campos de tipo e direção.</translation>
    </message>
    <message>
        <source>No suggestions: the model cannot be read</source>
        <translation>Sem sugestões: o modelo não pode ser lido</translation>
    </message>
</context>
<context>
    <name>velnor::TeamProgressModel</name>
    <message>
        <source>Cluster</source>
        <translation>Coleção</translation>
    </message>
    <message>
        <source>Document pair</source>
        <translation>Par de documentos</translation>
    </message>
    <message>
        <source>Assigned to</source>
        <translation>Atribuído a</translation>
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
    <name>velnor::TypeChooser</name>
    <message>
        <source>Type a few letters of the relation type</source>
        <translation>Digite algumas letras do tipo de relação</translation>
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
    <message>
        <source>%1 was segmented again after the project was written: its relations may name other sentences now. Run velnor-corpus remap on the project before curating it.</source>
        <translation>%1 foi segmentado de novo depois que o projeto foi escrito: suas relações podem agora apontar para outras frases. Rode velnor-corpus remap no projeto antes da curadoria.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a judge of this project: the curator decides under a name of their own.</source>
        <translation>&quot;%1&quot; é anotador deste projeto: o curador decide sob um nome próprio.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be written in the curated file&apos;s encoding (Windows-1252)</source>
        <translation>&quot;%1&quot; não pode ser escrito na codificação do arquivo da curadoria (Windows-1252)</translation>
    </message>
    <message>
        <source>not a notes file: not JSON</source>
        <translation>não é um arquivo de notas: não é JSON</translation>
    </message>
    <message>
        <source>not a notes file: no list &quot;decisions&quot;</source>
        <translation>não é um arquivo de notas: não há a lista &quot;decisions&quot;</translation>
    </message>
    <message>
        <source>not a notes file: a decision without text &quot;%1&quot;</source>
        <translation>não é um arquivo de notas: uma decisão sem o texto &quot;%1&quot;</translation>
    </message>
    <message>
        <source>not a notes file: a decision without a segment number &quot;%1&quot;</source>
        <translation>não é um arquivo de notas: uma decisão sem o número de segmento &quot;%1&quot;</translation>
    </message>
    <message>
        <source>not a notes file: a decision that is none of &quot;judge&quot;, &quot;none&quot;, &quot;custom&quot; and &quot;agreed&quot;</source>
        <translation>não é um arquivo de notas: uma decisão que não é &quot;judge&quot;, &quot;none&quot;, &quot;custom&quot; nem &quot;agreed&quot;</translation>
    </message>
    <message>
        <source>the records of judge %1 number another segmentation of %2 than the project&apos;s; run velnor-corpus remap on the project before curating it</source>
        <translation>os registros do anotador %1 numeram outra segmentação de %2 que não a do projeto; rode velnor-corpus remap no projeto antes da curadoria</translation>
    </message>
</context>
</TS>
