<?php
// Version texts as the client reads and compares them: up to four "%d" numbers separated by dots,
// reading stops at the first character that does not fit, missing numbers count as 0.
declare(strict_types=1);

const QU_INT_MAX = 2147483647;

/** One "%d" at $pos: white space, optional sign, digits saturated to 32 bits; null when no digit. */
function qu_read_decimal(string $text, int &$pos): ?int
{
    if (!preg_match('/\G[ \t\n\v\f\r]*([+-]?)0*(\d+)/', $text, $m, 0, $pos)) {
        return null;
    }
    $pos += strlen($m[0]);
    $digits = $m[2];
    $number = strlen($digits) > 10 ? QU_INT_MAX + 1 : (int)$digits;
    if ($number > QU_INT_MAX) {
        $number = $m[1] === '-' ? QU_INT_MAX + 1 : QU_INT_MAX;
    }
    return $m[1] === '-' ? -$number : $number;
}

/** The four numbers the client reads from a version text. */
function qu_version_numbers(string $text): array
{
    $numbers = [0, 0, 0, 0];
    $pos = 0;
    for ($i = 0; $i < 4; ++$i) {
        if ($i > 0) {
            if (($text[$pos] ?? '') !== '.') {
                break;
            }
            ++$pos;
        }
        $number = qu_read_decimal($text, $pos);
        if ($number === null) {
            break;
        }
        $numbers[$i] = $number;
    }
    return $numbers;
}

/** -1, 0 or 1, the first differing number deciding. */
function qu_compare_versions(string $a, string $b): int
{
    return qu_version_numbers($a) <=> qu_version_numbers($b);
}

/** The strict form manifests and queries must use: one to four plain numbers, e.g. 2.0.51.2510. */
function qu_is_version(string $text): bool
{
    if (!preg_match('/^\d{1,10}(\.\d{1,10}){0,3}$/D', $text)) {
        return false;
    }
    foreach (explode('.', $text) as $number) {
        if ((int)$number > QU_INT_MAX) {
            return false;
        }
    }
    return true;
}

/** The version in its four-number form, so 2.0.52 and 2.0.52.0 name the same release. */
function qu_canonical_version(string $text): string
{
    return implode('.', qu_version_numbers($text));
}
