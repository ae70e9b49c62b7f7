// Measures the sentence segmenter as the window runs it, as a program on a file: its wall time
// and peak memory on about 100 MB of ordinary paragraphs (UTF-8) and on one paragraph of about
// 94 MB (Windows-1252), and whether it found as many sentences as were generated.
// Usage: velnor_segmenter_bench [SEGMENTER]   (default: the segmenter of this build)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/text/cp1252.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kParagraphsBytes = std::size_t{100} << 20;
constexpr std::size_t kOneParagraphBytes = std::size_t{94} << 20;
constexpr std::size_t kLineWidth = 72;  // a text wrapped as an editor would save it

// Portuguese-like sentences. The last word of a sentence is a plain noun, so that no
// abbreviation of any segmenter version can take a sentence end for its own.
class Generator {
 public:
  std::string sentence() {
    std::string s;
    const int words = 6 + static_cast<int>(m_random() % 15);
    for (int k = 0; k < words - 1; ++k) {
      std::string w = word();
      if (k == 0) w = capitalised(w);
      s += w;
      s += m_random() % 9 == 0 ? ", " : " ";
    }
    s += kLastWords[m_random() % std::size(kLastWords)];
    const unsigned end = m_random() % 20;
    s += end == 0 ? "?" : end == 1 ? "!" : ".";
    return s;
  }
  unsigned sentencesInParagraph() { return 3 + m_random() % 6; }

 private:
  static constexpr const char* kSyllables[] = {"ca", "de",  "ção", "ma", "to",  "ri", "pre", "sen", "ta", "lo",
                                               "vi", "nha", "gu",  "ar", "es",  "po", "li",  "ti",  "co", "mu",
                                               "ni", "ci",  "pa",  "go", "ver", "no", "fe",  "dé",  "ra", "são"};
  static constexpr const char* kLastWords[] = {"casa", "cidade", "governo", "escola",  "trabalho",
                                               "país", "mundo",  "projeto", "mercado", "lei"};
  std::string word() {
    std::string w;
    const int n = 1 + static_cast<int>(m_random() % 3);
    for (int k = 0; k < n; ++k) w += kSyllables[m_random() % std::size(kSyllables)];
    return w;
  }
  static std::string capitalised(std::string w) {
    if (w[0] >= 'a' && w[0] <= 'z')
      w[0] = static_cast<char>(w[0] - 32);
    else if (w.starts_with("ç"))
      w.replace(0, 2, "Ç");
    return w;
  }
  std::mt19937 m_random{20261215};
};

// Writes a text of about `bytes` bytes, its sentences wrapped into CR LF lines, with a blank
// line after each paragraph unless it is to be one paragraph; returns the number of sentences.
std::size_t writeText(const std::filesystem::path& path, std::size_t bytes, bool oneParagraph, bool cp1252) {
  Generator generator;
  std::ofstream out(path, std::ios::binary);
  std::string buffer;
  std::size_t written = 0, sentences = 0;
  std::size_t column = 0;
  while (written + buffer.size() < bytes) {
    const unsigned count = generator.sentencesInParagraph();
    for (unsigned k = 0; k < count; ++k, ++sentences) {
      std::string s = generator.sentence();
      if (cp1252) s = velnor::utf8ToCp1252(s);
      if (column && column + 1 + s.size() > kLineWidth) {
        buffer += "\r\n";
        column = 0;
      } else if (column) {
        buffer += ' ';
        ++column;
      }
      buffer += s;
      column += s.size();
    }
    if (!oneParagraph) {
      buffer += "\r\n\r\n";
      column = 0;
    }
    if (buffer.size() >= (1 << 20)) {
      out << buffer;
      written += buffer.size();
      buffer.clear();
    }
  }
  out << buffer << "\r\n";
  return sentences;
}

std::size_t countLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> block(1 << 20);
  std::size_t lines = 0;
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    for (std::streamsize k = 0; k < in.gcount(); ++k) lines += block[static_cast<std::size_t>(k)] == '\n';
  return lines;
}

void measure(const char* segmenter, const char* label, const std::filesystem::path& input, std::size_t sentences) {
  const std::filesystem::path output = std::filesystem::path(input).replace_extension(".seg");
  std::filesystem::remove(output);
  std::fflush(stdout);  // the child must not print what this process has buffered
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
    ::execl(segmenter, segmenter, input.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::size_t lines = std::filesystem::exists(output) ? countLines(output) : 0;
  std::printf("%s: %.1f MB, exit %d, %.2f s, peak memory %.1f MB, %zu of %zu sentences%s\n", label,
              static_cast<double>(std::filesystem::file_size(input)) / (1 << 20),
              WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds, static_cast<double>(usage.ru_maxrss) / 1024.0,
              lines, sentences, lines == sentences ? "" : " (DIFFERENT)");
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* segmenter = argc > 1 ? argv[1] : KALDER_POR;
  std::string pattern = (std::filesystem::temp_directory_path() / "velnor-segmenter-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path folder = pattern;
  std::printf("segmenter %s\n", segmenter);

  const std::filesystem::path paragraphs = folder / "paragraphs.txt";
  const std::size_t paragraphSentences = writeText(paragraphs, kParagraphsBytes, false, false);
  measure(segmenter, "ordinary paragraphs, UTF-8", paragraphs, paragraphSentences);
  std::filesystem::remove(paragraphs);
  std::filesystem::remove(folder / "paragraphs.seg");

  const std::filesystem::path one = folder / "one-paragraph.txt";
  const std::size_t oneSentences = writeText(one, kOneParagraphBytes, true, true);
  measure(segmenter, "one paragraph, Windows-1252", one, oneSentences);

  std::filesystem::remove_all(folder);
  return 0;
}
