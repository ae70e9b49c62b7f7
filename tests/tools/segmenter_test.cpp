// The sentence segmenter: its sentences, and the program that writes them beside its input.
#include "segmenter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "core/cp1252.h"
#include "tempfolder.h"

namespace velnor {
namespace {

std::vector<std::string> lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    out.push_back(cp1252ToUtf8(bytes.substr(start, end - start)));
  EXPECT_EQ(start, bytes.size()) << "every line ends with CR LF";
  return out;
}

TEST(SegmentText, SplitsPortugueseSentencesAndKeepsAbbreviations) {
  const std::string text =
      "O Sr. Silva chegou às 10h30 ao Palácio do Planalto. O Pres. da República recebeu-o com o Gen. Costa\n"
      "e a Dep. Maria Souza.\n"
      "Segundo o Dr. João, a inflação foi de 4,5% em 2023... Mas ninguém sabe ao certo!\n"
      "\n"
      "\"Vamos vencer\", disse a Sra. Ana. Será verdade? A reunião terminou às 18 h.\n"
      "O documento (pág. 12) cita o art. 5.º da Constituição, e a Profa. Lúcia concordou.\n"
      "  \t \n"
      "Os Srs. deputados e os E.U.A. assinaram o acordo em 3 de jan. de 2024\n"
      "Título sem ponto\n\nOutro parágrafo";
  const std::vector<std::string> expected = {
      "O Sr. Silva chegou às 10h30 ao Palácio do Planalto.",
      "O Pres. da República recebeu-o com o Gen. Costa e a Dep. Maria Souza.",
      "Segundo o Dr. João, a inflação foi de 4,5% em 2023...",
      "Mas ninguém sabe ao certo!",
      "\"Vamos vencer\", disse a Sra. Ana.",
      "Será verdade?",
      "A reunião terminou às 18 h.",
      "O documento (pág. 12) cita o art. 5.º da Constituição, e a Profa. Lúcia concordou.",
      "Os Srs. deputados e os E.U.A. assinaram o acordo em 3 de jan. de 2024 Título sem ponto",
      "Outro parágrafo",
  };
  SegmentedText utf8 = SegmentText(text);
  EXPECT_EQ(lines(utf8.bytes), expected);
  EXPECT_TRUE(utf8.warnings.empty());
  // The same text in Windows-1252 gives the same bytes.
  EXPECT_EQ(SegmentText(utf8ToCp1252(text)).bytes, utf8.bytes);
}

TEST(SegmentText, ReportsCharactersTheCodePageCannotHold) {
  SegmentedText result = SegmentText("Uma frase.\nO símbolo \xCE\xA9 aparece. Fim.");
  EXPECT_EQ(lines(result.bytes), (std::vector<std::string>{"Uma frase.", "O símbolo ? aparece.", "Fim."}));
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_NE(result.warnings[0].find("line 2"), std::string::npos);
  EXPECT_NE(result.warnings[0].find("U+03A9"), std::string::npos);
  EXPECT_EQ(SegmentText("").bytes, "");
  EXPECT_EQ(SegmentText(" \r\n\r\n\t").bytes, "");
}

int runSegmenter(const std::string& argument) {
  const std::string command = "'" KALDER_POR "' '" + argument + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SegmenterProgram, WritesTheSegFileBesideItsInput) {
  testing::TempFolder folder;
  const std::string input = folder.write("notícia com espaços.txt", "Primeira frase. Segunda frase.");
  EXPECT_EQ(runSegmenter(input), 0);
  EXPECT_EQ(testing::readBytes(folder.file("notícia com espaços.seg")), "Primeira frase.\r\nSegunda frase.\r\n");
  EXPECT_EQ(testing::readBytes(input), "Primeira frase. Segunda frase.");

  EXPECT_NE(runSegmenter(folder.file("missing.txt")), 0);
  EXPECT_FALSE(testing::fileExists(folder.file("missing.seg")));
}

}  // namespace
}  // namespace velnor
