<?php
// Staged rollout: a machine is admitted to a release when a stable hash of its machine id and the
// release's version falls under the percentage. The same machine gets the same answer on every
// check; raising the percentage only adds machines; each release draws its own sample.
declare(strict_types=1);

require_once __DIR__ . '/versions.php';

const QU_ROLLOUT_BUCKETS = 10000;  // percentages with two decimals

/** The machine's place for this release, 0 to 9999. */
function qu_rollout_bucket(string $mid, string $version): int
{
    $digest = hash('sha256', $mid . '|' . qu_canonical_version($version));
    return hexdec(substr($digest, 0, 8)) % QU_ROLLOUT_BUCKETS;
}

/** @param int|float $percent 0 to 100 */
function qu_rollout_admits(string $mid, string $version, $percent): bool
{
    $limit = (int)round($percent * QU_ROLLOUT_BUCKETS / 100);
    return qu_rollout_bucket($mid, $version) < $limit;
}
