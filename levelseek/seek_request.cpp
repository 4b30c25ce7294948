// The options take their value from the next argument or after "=", may
// come before, between or after the limits, and "--" ends them.

#include "seek_request.h"

#include "conditions.h"
#include "decimal_integer.h"

#include <algorithm>
#include <array>

namespace {

// Pairs a pointer to one LevelParameters field with the name readArgument quotes in its message,
// so parseSeekRequest can fill the four limits in one loop instead of four branches.
struct Limit {
    std::int32_t LevelParameters::*field;
    std::string_view name;
};

// The order is the order of the limits on the command line, LONGUEUR DISTANCE VITESSE_X VITESSE_Y:
// parseSeekRequest fills the field at the same position as each operand, and the array's size of 4
// is the count that clash and parseSeekRequest demand.
const std::array<Limit, 4> limitFields{{
    {&LevelParameters::levelLength, "la longueur du level"},
    {&LevelParameters::maxDistance, "la distance max"},
    {&LevelParameters::maxSpeedX, "la vitesse horizontale maximale"},
    {&LevelParameters::maxSpeedY, "la vitesse verticale maximale"},
}};

// A dash followed by a digit is a value, so "-12" or "-5..5" reaches the limits or an option's
// value; "-", "--" and "-x" are not, since their second byte is no digit or they have none.
bool looksNegative(std::string_view argument) {
    return argument.size() >= 2 && argument[0] == '-' && argument[1] >= '0' && argument[1] <= '9';
}

// Applies one option and its value. Returns the problem, or an empty string.
std::string applyOption(std::string_view name, std::string_view value, SeekRequest& request) {
    // Condition options are handled first and return addCondition's answer as is; constraintGiven
    // keeps only the first condition's name, which clash quotes when --identify is also given.
    std::int64_t number = 0;
    std::string problem;
    if (isConditionOption(name)) {
        if (request.constraintGiven.empty())
            request.constraintGiven = std::string(name);
        return addCondition(name, value, request.constraints);
    }
    if (name == "--seeds") {
        problem = readInterval(value, "--seeds", INT32_MIN, INT32_MAX, request.firstSeed, request.lastSeed);
        // Records that --seeds was given at all, which clash needs to refuse it with --seeds-from;
        // the default range alone would not show it.
        request.seedRange = true;
    } else if (name == "--seeds-from") {
        // An empty value is refused here because everywhere else an empty seedsFrom means the
        // option was not given; "--seeds-from=" would otherwise vanish without a word. The literal
        // is split after \xE9 because a following hex digit such as e would join the escape.
        if (value.empty())
            return "--seeds-from attend un nom de fichier, ou - pour l'entr\xE9"
                   "e standard";
        request.seedsFrom = std::string(value);
    } else if (name == "--identify") {
        if (value.empty())
            return "--identify attend un nom de fichier, ou - pour l'entr\xE9"
                   "e standard";
        request.identify = std::string(value);
    } else if (name == "--skip") {
        // The bounds 0..INT64_MAX keep the value read non-negative, so the cast to the unsigned
        // skip field keeps it unchanged.
        problem = readArgument(value, "--skip", 0, INT64_MAX, number);
        request.skip = static_cast<std::uint64_t>(number);
    } else if (name == "--first") {
        // The lowest accepted value is 1 because mostMatches of 0 stands for every match.
        problem = readArgument(value, "--first", 1, INT64_MAX, number);
        request.mostMatches = static_cast<std::uint64_t>(number);
    } else if (name == "--threads") {
        // The range 1..mostThreads leaves 0 free for the default, one thread per processor the
        // process may use.
        problem = readArgument(value, "--threads", 1, mostThreads, number);
        request.threads = static_cast<unsigned>(number);
    }
    return problem;
}

// Must name every non-condition option applyOption handles: an option with a value that is missing
// here is reported unknown by readOption before applyOption sees it.
bool takesValue(std::string_view name) {
    constexpr std::array<std::string_view, 6> withValues{"--seeds", "--seeds-from", "--skip",
                                                         "--first", "--threads",    "--identify"};
    return isConditionOption(name) || std::find(withValues.begin(), withValues.end(), name) != withValues.end();
}

// Reads the option at arguments[index], and its value, which may be the
// next argument (index then moves on to it).
std::string readOption(const std::vector<std::string_view>& arguments, std::size_t& index, SeekRequest& request) {
    // The flags are compared whole, so "--csv=1" is not a flag: its name "--csv" fails takesValue
    // and is reported as unknown.
    const std::string_view argument = arguments[index];
    if (argument == "-h" || argument == "--help") {
        request.help = true;
        return {};
    }
    if (argument == "--version") {
        request.version = true;
        return {};
    }
    if (argument == "--progress") {
        request.progress = true;
        return {};
    }
    if (argument == "--estimate") {
        request.estimate = true;
        return {};
    }
    if (argument == "--csv") {
        request.csv = true;
        return {};
    }
    if (argument == "--no-header") {
        request.header = false;
        return {};
    }
    // The name is everything before the first '='; without one, find gives npos and substr keeps
    // the whole argument. "--skip=10" gives name "--skip" and value "10".
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (!takesValue(name))
        return "option inconnue : " + echoedArgument(name);
    std::string_view value;
    if (equals != std::string_view::npos)
        value = argument.substr(equals + 1);
    else if (index + 1 < arguments.size())
        value = arguments[++index];
    else
        return "l'option " + std::string(name) + " attend une valeur";
    return applyOption(name, value, request);
}

}  // namespace

// Literals are split after hex escapes such as \xE9 and \xC9 because a following hex digit (e, c)
// would otherwise extend the escape into another byte.
const std::string_view seekUsage =
    "Usage : levelseek [OPTIONS] LONGUEUR DISTANCE VITESSE_X VITESSE_Y\n"
    "        levelseek --identify FICHIER [--seeds INTERVALLE] [--first N] [--csv]\n"
    "                  [LONGUEUR DISTANCE VITESSE_X VITESSE_Y]\n"
    "Cherche, parmi les graines de levelgen, celles dont le level remplit toutes\n"
    "les conditions donn\xE9"
    "es. LONGUEUR DISTANCE VITESSE_X VITESSE_Y sont les quatre\n"
    "limites que l'on donnerait \xE0 levelgen apr\xE8s la graine. \xC9"
    "crit une graine par\n"
    "ligne, en ordre croissant.\n"
    "\n"
    "  --seeds INTERVALLE       graines \xE0 parcourir\n"
    "                           (d\xE9"
    "faut : -2147483648..2147483647)\n"
    "  --seeds-from FICHIER     graines \xE0 examiner, une par ligne (ou la sortie\n"
    "                           --csv de levelseek), dans leur ordre ; - pour\n"
    "                           l'entr\xE9"
    "e standard\n"
    "  --skip N                 avec --seeds-from, saute les N premi\xE8res lignes,\n"
    "                           d\xE9j\xE0 examin\xE9"
    "es\n"
    "  --count INTERVALLE[@TRON\xC7ON]\n"
    "                           nombre d'asteroides du level, ou d'un tron\xE7on\n"
    "  --clear-start N          aucun asteroide n'a un x inf\xE9rieur \xE0 N\n"
    "  --longest-gap INTERVALLE[@TRON\xC7ON]\n"
    "                           plus grand \xE9"
    "cart de x entre deux asteroides voisins\n"
    "  --densest FEN\xCATRE:INTERVALLE[@TRON\xC7ON]\n"
    "                           plus grand nombre d'asteroides dont les x tiennent\n"
    "                           dans FEN\xCATRE unit\xE9s cons\xE9"
    "cutives (INTERVALLE peut\n"
    "                           \xEAtre vide : FEN\xCATRE:)\n"
    "  --rising N[:FACTEUR]     la longueur coup\xE9"
    "e en N tron\xE7ons \xE9gaux, chacun avec\n"
    "                           au moins FACTEUR (1 par d\xE9"
    "faut) fois autant\n"
    "                           d'asteroides que le pr\xE9"
    "c\xE9"
    "dent ; le dernier va\n"
    "                           jusqu'au dernier asteroide\n"
    "  --identify FICHIER       retrouve la graine et les limites qui ont fait ce\n"
    "                           level (- pour l'entr\xE9"
    "e standard) : une ligne\n"
    "                           GRAINE LONGUEUR DISTANCE VITESSE_X VITESSE_Y par\n"
    "                           solution, \xE0 donner telle quelle \xE0 levelgen\n"
    "  --first N                s'arr\xEAte apr\xE8s les N plus petites graines trouv\xE9"
    "es\n"
    "  --threads N              nombre de threads (d\xE9"
    "faut : un par processeur\n"
    "                           disponible)\n"
    "  --first-x INTERVALLE     x du premier asteroide\n"
    "  --last-x INTERVALLE      x du dernier asteroide\n"
    "  --estimate               dit combien de graines attendre, d'apr\xE8s un\n"
    "                           \xE9"
    "chantillon de l'intervalle, et s'arr\xEAte\n"
    "  --progress               la ligne de progression sur la sortie d'erreur,\n"
    "                           m\xEAme hors d'un terminal (une ligne toutes les\n"
    "                           10 s, pour un journal)\n"
    "  --csv                    \xE9"
    "crit du CSV : seed,count,first_x,last_x,longest_gap,\n"
    "                           puis une colonne par fen\xEAtre (densest_100) et\n"
    "                           par figure d'un tron\xE7on (count@0..499)\n"
    "  --no-header              sans la ligne d'en-t\xEAte du CSV (pour les morceaux\n"
    "                           d'une recherche partag\xE9"
    "e, apr\xE8s le premier)\n"
    "  -h, --help               affiche cette aide\n"
    "  --version                affiche la version\n"
    "\n"
    "Un INTERVALLE est MIN..MAX, MIN.., ..MAX, .. (tout) ou un seul entier ; les\n"
    "bornes sont comprises. Un TRON\xC7ON est un intervalle de x de la m\xEAme forme :\n"
    "--count 60..@500..999 compte les asteroides dont le x va de 500 \xE0 999.\n"
    "Un nombre n\xE9gatif est une valeur, jamais une option.\n"
    "Chaque condition donn\xE9"
    "e s'ajoute aux autres, la m\xEAme deux fois comprise.\n"
    "Avec --seeds-from, une graine trouv\xE9"
    "e est \xE9"
    "crite une fois, \xE0 sa premi\xE8re place.\n"
    "Code de sortie : 0 si l'intervalle a \xE9t\xE9 parcouru (ou --first atteint), 1 en\n"
    "cas d'erreur, 128 plus le num\xE9ro du signal si SIGINT ou SIGTERM l'interrompt ;\n"
    "il dit alors sur la sortie d'erreur comment reprendre.\n";

namespace {

// The condition of a measure as a person gave it: "--densest 100:", or
// "--count ...@0..499" for a stretch.
std::string conditionName(const Measure& measure) {
    // Rebuilds the condition as it was typed, for messages. A densest name already ends with
    // "WINDOW:", so its stretch follows as "...@" with no space; the others get " ...@". A count
    // on 0..499 reads "--count ...@" followed by stretchText of that stretch.
    std::string name = measure.figure == Figure::count        ? "--count"
                       : measure.figure == Figure::longestGap ? "--longest-gap"
                                                              : "--densest " + std::to_string(measure.window) + ":";
    if (!wholeLevel(measure.stretch))
        name += (measure.figure == Figure::densest ? "...@" : " ...@") + stretchText(measure.stretch);
    return name;
}

// What every level of the limits has: its length, the widest gap, the
// last x it can reach.
struct Reach {
    // The level length; impossibleCondition sets it only when it is positive.
    std::int64_t length = 0;
    // The absolute value of the maximum distance less 1; a distance of 100 or -100 gives 99.
    std::int64_t widestGap = 0;
    // length + widestGap - 1; length 1000 and widestGap 99 give 1098.
    std::int64_t lastX = 0;
    // The fewest asteroids a level has from first to last, inclusive: it
    // crosses that stretch of x by gaps of at most widest.
    [[nodiscard]] std::int64_t fewest(std::int64_t first, std::int64_t last, std::int64_t widest) const {
        const std::int64_t from = std::max<std::int64_t>(first, 0);
        const std::int64_t upTo = std::min(last, length - 1);
        return widest > 0 && from <= upTo ? (upTo - from) / widest : 0;
    }
};

// Callers append the rest of the sentence right after its final space.
std::string noLevel() {
    return "aucun level de ces limites ";
}

std::string gapsText(const Reach& reach) {
    return "un \xE9"
           "cart va de 0 \xE0 " +
           std::to_string(reach.widestGap) + " (la distance max moins 1)";
}

// The checks run in this order and the first that fails is returned. The first x is the first gap
// from 0, so with a maximum distance of 100 (widestGap 99), --clear-start 150 or a --first-x
// lowest of 100 cannot hold.
std::string impossibleOnWholeLevel(const Constraints& constraints, const Reach& reach) {
    const std::string firstGap =
        " ; le x du premier asteroide est son \xE9"
        "cart depuis 0, et " +
        gapsText(reach);
    if (constraints.clearStart > reach.widestGap)
        return "--clear-start " + std::to_string(constraints.clearStart) + " : " + noLevel() +
               "ne commence aussi loin" + firstGap;
    if (constraints.firstX.lowest > reach.widestGap || constraints.firstX.highest < 0)
        return "--first-x : " + noLevel() + "n'a son premier asteroide l\xE0" + firstGap;
    if (constraints.longestGap.lowest > reach.widestGap)
        return "--longest-gap : " + noLevel() +
               "n'a un \xE9"
               "cart aussi grand ; " +
               gapsText(reach);
    // The last x lies between length and lastX inclusive, so a --last-x interval ending below the
    // length or starting above lastX is refused.
    if (constraints.lastX.lowest > reach.lastX || constraints.lastX.highest < reach.length)
        return "--last-x : " + noLevel() + "ne finit l\xE0, son dernier x allant de " + std::to_string(reach.length) +
               " \xE0 " + std::to_string(reach.lastX) + " (la longueur plus la distance max moins 2)";
    // Each asteroid moves on by its gap at most, and the last reaches the length.
    const std::int64_t widest = std::min(reach.widestGap, constraints.longestGap.highest);
    const std::int64_t fewest = widest > 0 ? (reach.length + widest - 1) / widest : INT64_MAX;
    if (constraints.count.highest < fewest)
        return "--count : " + noLevel() + "n'a moins de " + std::to_string(fewest) +
               " asteroides, \xE0 des \xE9"
               "carts d'au plus " +
               std::to_string(widest) + " jusqu'\xE0 la longueur " + std::to_string(reach.length);
    return {};
}

// Checks one stretch measure against the reach; the first refusal found is returned.
std::string impossibleMeasure(const Constraints& constraints, const Measure& measure, const Reach& reach) {
    const Stretch& stretch = measure.stretch;
    const std::string name = conditionName(measure) + " : ";
    // A stretch wholly past lastX or wholly below 0 holds no asteroid under any limits.
    if (stretch.first > reach.lastX || stretch.last < 0)
        return name + "aucun asteroide n'a un x dans ce tron\xE7on, les x allant de 0 \xE0 " +
               std::to_string(reach.lastX) + " (la longueur plus la distance max moins 2)";
    if (measure.figure == Figure::longestGap && measure.bounds.lowest > reach.widestGap)
        return name + noLevel() +
               "n'a un \xE9"
               "cart aussi grand ; " +
               gapsText(reach);
    // The fewest asteroids inside the stretch, with gaps capped by the maximum distance and by
    // --longest-gap alike.
    const std::int64_t fewest =
        reach.fewest(stretch.first, stretch.last, std::min(reach.widestGap, constraints.longestGap.highest));
    if (measure.figure == Figure::count && measure.bounds.highest < fewest)
        return name + noLevel() + "n'a moins de " + std::to_string(fewest) + " asteroides dans ce tron\xE7on";
    // min(fewest, 1) is 1 exactly when the stretch must hold an asteroid; then a window maximum of
    // 0 is refused, since the densest window holds at least that asteroid.
    if (measure.figure == Figure::densest && measure.bounds.highest < std::min<std::int64_t>(fewest, 1))
        return name + noLevel() +
               (wholeLevel(stretch) ? "n'a de fen\xEAtre sans asteroide, chacun \xE9tant dans une fen\xEAtre"
                                    : "n'a de fen\xEAtre sans asteroide dans ce tron\xE7on, qu'il traverse");
    // On the whole level, no window can hold more asteroids than the level has in all, so a window
    // lowest above the count's highest is refused.
    if (measure.figure == Figure::densest && wholeLevel(stretch) && measure.bounds.lowest > constraints.count.highest)
        return name + noLevel() + "n'a plus d'asteroides dans une fen\xEAtre que --count ne lui en permet en tout";
    return {};
}

}  // namespace

// Disjoint intervals are refused first, whatever the limits; the reach checks follow only for a
// positive length.
std::string impossibleCondition(const SeekRequest& request) {
    const LevelParameters& limits = request.limits;
    const Constraints& constraints = request.constraints;
    const std::array<std::pair<std::string_view, const Bounds*>, 4> conditions{{
        {"--count", &constraints.count},
        {"--longest-gap", &constraints.longestGap},
        {"--first-x", &constraints.firstX},
        {"--last-x", &constraints.lastX},
    }};
    const std::string disjoint = " : les intervalles donn\xE9s n'ont aucune valeur en commun";
    for (const auto& [name, bounds] : conditions) {
        if (bounds->lowest > bounds->highest)
            return std::string(name) + disjoint;
    }
    for (const Measure& measure : constraints.measures) {
        if (measure.bounds.lowest > measure.bounds.highest)
            return conditionName(measure) + disjoint;
    }
    // With no positive length there is no reach to reason from, so no further refusal is made.
    if (limits.levelLength <= 0)
        return {};
    Reach reach;
    reach.length = limits.levelLength;
    // The absolute value is taken in 64 bits, so a maximum distance of INT32_MIN cannot overflow
    // when negated.
    reach.widestGap = (limits.maxDistance < 0 ? -std::int64_t{limits.maxDistance} : limits.maxDistance) - 1;
    reach.lastX = reach.length + reach.widestGap - 1;
    if (std::string problem = impossibleOnWholeLevel(constraints, reach); !problem.empty())
        return problem;
    for (const Measure& measure : constraints.measures) {
        if (std::string problem = impossibleMeasure(constraints, measure, reach); !problem.empty())
            return problem;
    }
    return {};
}

namespace {

// Whether a resumed search gives the option named anew, in place of the
// value it was given.
bool givenAnew(std::string_view argument) {
    // Compares only the option's name, so "--seeds=1..9" and "--seeds" followed by its value are
    // both dropped from a resumed search.
    const std::string_view name = argument.substr(0, argument.find('='));
    return name == "--seeds" || name == "--skip" || name == "--first" || name == "--no-header" || name == "--estimate";
}

// What is wrong with the options given together, or an empty string.
std::string clash(const SeekRequest& request, std::size_t limitCount) {
    // The order of the checks decides which message a user with several clashes sees; those after
    // the test of identify apply only with --identify.
    if (request.seedRange && !request.seedsFrom.empty())
        return "--seeds et --seeds-from ne vont pas ensemble : une plage ou une liste de graines";
    if (request.skip != 0 && request.seedsFrom.empty())
        return "--skip ne va qu'avec --seeds-from";
    if (request.estimate && (!request.seedsFrom.empty() || !request.identify.empty()))
        return "--estimate ne va qu'avec une plage de graines, pas avec " +
               std::string(request.seedsFrom.empty() ? "--identify" : "--seeds-from");
    if (request.identify.empty())
        return {};
    if (!request.seedsFrom.empty())
        return "--identify et --seeds-from ne vont pas ensemble : l'identification parcourt une plage de graines";
    if (!request.constraintGiven.empty())
        return "--identify et " + request.constraintGiven +
               " ne vont pas ensemble : c'est le fichier qui dit ce que doit \xEAtre le level";
    // With --identify the file supplies the level, so the limits are all four or none; 1 to 3 are
    // refused here with their count.
    if (limitCount != 0 && limitCount != limitFields.size())
        return "avec --identify, on donne les quatre limites LONGUEUR DISTANCE VITESSE_X VITESSE_Y ou aucune, "
               "et non " +
               std::to_string(limitCount);
    return {};
}

}  // namespace

// An argument is a limit when options have ended, it is empty, it does not start with '-', or it
// is a negative number; a lone "-" therefore goes to readOption and is reported unknown.
std::string parseSeekRequest(const std::vector<std::string_view>& arguments, SeekRequest& request) {
    std::vector<std::string_view> limits;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        // Remembers where this argument started, since readOption may move index onto its value
        // and both belong in resumedArguments.
        const std::size_t first = index;
        if (optionsEnded || argument.empty() || argument[0] != '-' || looksNegative(argument))
            limits.push_back(argument);
        else if (argument == "--")
            optionsEnded = true;
        else if (std::string problem = readOption(arguments, index, request); !problem.empty())
            return problem;
        // After "--" every argument is kept, even one named like --seeds, because it is then a
        // limit; "--" itself is kept too, as optionsEnded is already true when it is checked.
        if (optionsEnded || !givenAnew(argument)) {
            for (std::size_t taken = first; taken <= index; ++taken)
                request.resumedArguments.emplace_back(arguments[taken]);
        }
    }
    // Help and version are answered before clashes and limits are checked, so a faulty line
    // elsewhere does not hide them.
    if (request.help || request.version)
        return {};
    if (std::string problem = clash(request, limits.size()); !problem.empty())
        return problem;
    // --identify with no limits succeeds here and leaves limitsGiven false.
    if (!request.identify.empty() && limits.empty())
        return {};
    if (limits.size() != limitFields.size())
        return "il faut quatre limites, LONGUEUR DISTANCE VITESSE_X VITESSE_Y, et non " + std::to_string(limits.size());
    for (std::size_t index = 0; index < limits.size(); ++index) {
        std::int64_t value = 0;
        // Each limit must fit in 32 bits; the message names it from limitFields, in the order
        // given.
        if (std::string problem = readArgument(limits[index], limitFields[index].name, INT32_MIN, INT32_MAX, value);
            !problem.empty())
            return problem;
        request.limits.*limitFields[index].field = static_cast<std::int32_t>(value);
    }
    request.limitsGiven = true;
    // The conditions are completed only now, once the level length is known.
    return finishConditions(request.constraints, request.limits.levelLength);
}
